-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select FUEL as FUEL_ID, DESCRIPTION from FUEL order by FUEL
