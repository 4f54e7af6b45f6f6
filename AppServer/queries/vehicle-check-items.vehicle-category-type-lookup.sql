-- query_name: TInspectableItem.LoadVehicleCategoryTypeLookup
-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select CATEGORY_TYPE as VEHICLE_CATEGORY_TYPE_ID, DESCRIPTION from VEHICLE_CATEGORY_TYPE order by DESCRIPTION
