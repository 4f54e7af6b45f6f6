-- resolve_table: BookVehicle
-- resolve_keys: BKVeh
-- dev_completed: -1
select * from "BookVehicle" where "BookingNo" = :BookingNo and "SeqNo" < 0 order by "SeqNo" desc limit 1
