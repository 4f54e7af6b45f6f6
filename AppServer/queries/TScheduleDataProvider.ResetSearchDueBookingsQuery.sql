-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The billing schedules of bookings on hire or returned, with their clients; parameters: the
-- related item type, the schedule type and the two booking statuses. The client adds its criteria.
select s.SCHEDULE_ID, s.RELATED_ITEM_ID, s.SCHEDULE_STATE, s.SCHEDULE_DATE, s.NEXT_DATE, s.ADDITIONAL_INFORMATION,
       b."Status", b."Required CO Date", b."Required CI Date", b."Required Rate", b."Order Ref", b."Sub Total",
       (select min(v."RegistrationNo") from "BookVehicle" v where v."BookingNo" = b."Booking No") as "RegistrationNo",
       c."Client No", c."Account No", c."Name"
  from schedule s
  join "Booking" b on b."Booking No" = s.RELATED_ITEM_ID
  join "Client" c on c."Client No" = b."Client No"
 where s.RELATED_ITEM_TYPE = :pRelatedItemType and s.SCHEDULE_TYPE = :pScheduleType and b."Status" in (:pOnHire, :pReturned)
