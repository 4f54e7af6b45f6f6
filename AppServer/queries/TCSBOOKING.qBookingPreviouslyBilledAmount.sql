-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select b."Booking No", COALESCE(SUM(ih."NetTotal"), 0) as PREVIOUSLY_BILLED_AMOUNT
  from "Booking" b
  left join "Invoice Header" ih on ih."BookingNo" = b."Booking No" and ih."Invs Posted" = -1 and ih."Type" in (2, 3, 13)
 where b."Booking No" = :iBookingNo
 group by b."Booking No"
