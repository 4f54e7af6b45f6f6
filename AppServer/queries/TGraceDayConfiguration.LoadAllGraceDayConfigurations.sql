-- resolve_table: GRACE_DAY_CONFIGURATION
-- resolve_keys: GRACE_DAY_CONFIGURATION_ID
-- dev_completed: -1
select * from GRACE_DAY_CONFIGURATION order by GRACE_DAY_CONFIGURATION_NAME
