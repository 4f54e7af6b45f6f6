-- resolve_table: BookVehicle
-- resolve_keys: BKVeh
-- dev_completed: -1
select * from "BookVehicle" where 1 = 0
