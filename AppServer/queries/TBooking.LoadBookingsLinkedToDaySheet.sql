-- resolve_table: Booking
-- resolve_keys: Booking No
-- dev_completed: -1
-- The bookings whose payments the day sheet banked.
select b.* from "Booking" b
 where b."Booking No" in (select pa."Booking No" from "Payment Assignment" pa
                          join "Payment" p on p."Receipt No" = pa."Receipt No"
                         where p."Banking Sheet Ref" = :iDaySheetID)
 order by b."Booking No"
