-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select count(*) as "COUNT" from GRACE_DAY_CONFIGURATION_ASSIGNMENT where GRACE_DAY_CONFIGURATION_ID = :GRACE_DAY_CONFIGURATION_ID
