-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The billing schedules of bookings on hire or returned with the date each was last billed up
-- to; parameters as the due list's.
select s.SCHEDULE_ID, s.RELATED_ITEM_ID, s.SCHEDULE_STATE, s.SCHEDULE_DATE, s.NEXT_DATE, b.BILLED_UP_TO_DATE as "ToDate",
       b."Status", b."Required CO Date", b."Required CI Date", b."Order Ref", c."Client No", c."Account No", c."Name"
  from schedule s
  join "Booking" b on b."Booking No" = s.RELATED_ITEM_ID
  join "Client" c on c."Client No" = b."Client No"
 where s.RELATED_ITEM_TYPE = :pRelatedItemType and s.SCHEDULE_TYPE = :pScheduleType and b."Status" in (:pOnHire, :pReturned)
