-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The scheme's vehicle type of a registration: the vehicle's type when it is a code of one digit; no row otherwise.
select cast(v."VehicleType" as integer) as vehicle_type from "Vehicle" v where v."Registration No" = :RegistrationNo and v."VehicleType" >= '0' and v."VehicleType" <= '9'
