-- resolve_table: Booking
-- resolve_keys: Booking No
-- dev_completed: -1
select * from "Booking" where 1 = 0
