-- resolve_table: Vehicle
-- resolve_keys: Vehicle Stock Code
select * from "Vehicle" where "Vehicle Stock Code" = :iVehicleID
