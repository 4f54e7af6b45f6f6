-- resolve_table: split_billing_booking_charges_configuration
-- resolve_keys: ID
-- dev_completed: -1
select * from split_billing_booking_charges_configuration where BOOKING_ID = :BOOKING_ID
