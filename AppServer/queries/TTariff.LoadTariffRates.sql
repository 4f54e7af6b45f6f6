-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
select distinct "Rate" from TARIFF order by "Rate"
