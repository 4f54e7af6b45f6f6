-- query_name: TInspectableItem.LoadVehicleLookup
-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select "Registration No", "Registration No" as REGISTRATION from "Vehicle" order by "Registration No"
