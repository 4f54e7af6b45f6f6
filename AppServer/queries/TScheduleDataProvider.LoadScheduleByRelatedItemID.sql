-- resolve_table: schedule
-- resolve_keys: SCHEDULE_ID
-- dev_completed: -1
select * from schedule where RELATED_ITEM_ID = :RELATED_ITEM_ID and RELATED_ITEM_TYPE = :RELATED_ITEM_TYPE and SCHEDULE_TYPE = :SCHEDULE_TYPE
