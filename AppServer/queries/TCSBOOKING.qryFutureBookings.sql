-- resolve_table: BookVehicle
-- resolve_keys: BKVeh
-- dev_completed: -1
select "BKVeh", "Lock Allocated Reg No", "RegistrationNo"
  from "BookVehicle"
 where "RegistrationNo" = :iRegNo and "PUDate" > CURRENT_TIMESTAMP and "Status" in ('BOOKING', 'UNCONFIRMED')
