-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
update schedule set SCHEDULE_STATE = :SCHEDULE_STATE, NEXT_DATE = 0, SCHEDULE_DATE = 0 where SCHEDULE_CONFIGURATION_ID = :SCHEDULE_CONFIGURATION_ID and SCHEDULE_STATE <> 6
