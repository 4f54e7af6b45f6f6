-- resolve_table: schedule_configuration
-- resolve_keys: SCHEDULE_CONFIGURATION_ID
-- dev_completed: -1
select * from schedule_configuration where RELATED_ITEM_ID = :RELATED_ITEM_ID and RELATED_ITEM_TYPE = :RELATED_ITEM_TYPE and SCHEDULE_TYPE = :SCHEDULE_TYPE
