-- resolve_table: Booking
-- resolve_keys: Booking No
-- dev_completed: -1
/* 1 */ select * from "Booking" where "Tariff No Used" = :iTariffNo order by "Booking No"
