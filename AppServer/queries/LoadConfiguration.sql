-- resolve_table: configuration
-- resolve_keys: configuration_name
-- dev_completed: -1
select * from configuration order by configuration_name
