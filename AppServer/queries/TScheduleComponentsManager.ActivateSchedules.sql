-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
update schedule set SCHEDULE_STATE = :NEW_STATE, ADDITIONAL_INFORMATION = '' where SCHEDULE_CONFIGURATION_ID = :SCHEDULE_CONFIGURATION_ID and SCHEDULE_STATE = :OLD_STATE
