-- resolve_table: BookVehicle
-- resolve_keys: BKVeh
-- dev_completed: -1
select bv."BKVeh", bv."Lock Allocated Reg No", bv."RegistrationNo", bv.CURRENT_REG_NO
  from "BookVehicle" bv
 where bv."RegistrationNo" = :iRegNo and bv."PUDate" > CURRENT_TIMESTAMP
   and bv."Status" in ('BOOKING', 'UNCONFIRMED')
