-- resolve_table: Additional Driver
-- resolve_keys: AddDrv No
-- dev_completed: -1
select * from "Additional Driver" where "Booking No" = :BookingNo order by "AddDrv No"
