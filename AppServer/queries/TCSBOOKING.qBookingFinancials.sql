-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select "Booking No", "Sub Rental Total", "Rental Total", "Rental_VAT", "Sub Total", "Vat Amount", "Gross Total",
       "Total Payment", "Total Deposit", MILEAGE_ALLOWANCE, OUTSTANDING_BALANCE, "Insurance_XS"
  from "Booking"
 where "Booking No" = :booking_no
