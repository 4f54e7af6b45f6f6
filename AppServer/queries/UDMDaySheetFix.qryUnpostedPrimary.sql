-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The bookings whose payments on the day sheet are not yet posted.
select distinct pa."Booking No" from "Payment" p join "Payment Assignment" pa on pa."Receipt No" = p."Receipt No"
 where p."Banking Sheet Ref" = :pDaySheetRef and coalesce(p."Posted_to_Accounts", 0) = 0
