-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select "Booking No", "Rental No", "Required Deposit", "Gross Total" from "Booking" where "Booking No" = :pBookingNo
