-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
select b."Booking No", b."Client No", b.TARIFF_SYSTEM, b.OUTSTANDING_BALANCE, b."Order Ref", b."Status"
  from "Booking" b where b."Booking No" = :BookingNo
