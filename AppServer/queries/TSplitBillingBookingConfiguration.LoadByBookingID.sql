-- resolve_table: split_billing_booking_configuration
-- resolve_keys: BOOKING_ID
-- dev_completed: -1
select * from split_billing_booking_configuration where BOOKING_ID = :BOOKING_ID
