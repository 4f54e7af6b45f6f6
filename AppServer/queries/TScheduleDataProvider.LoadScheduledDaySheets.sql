-- resolve_table: schedule
-- resolve_keys: SCHEDULE_ID
-- dev_completed: -1
select * from schedule where RELATED_ITEM_TYPE = 'DAY_SHEET' and END_DATE <= :END_DATE
