-- resolve_table: schedule_configuration
-- resolve_keys: SCHEDULE_CONFIGURATION_ID
-- dev_completed: -1
select * from schedule_configuration where SCHEDULE_CONFIGURATION_ID = :SCHEDULE_CONFIGURATION_ID
