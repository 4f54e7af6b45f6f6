-- resolve_table: VEHICLES_FOR_SALE
-- resolve_keys: VEHICLE_FOR_SALE_ID
select * from VEHICLES_FOR_SALE where VEHICLE_ID = :iVehicleID
