-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
delete from FUEL_PRICE
