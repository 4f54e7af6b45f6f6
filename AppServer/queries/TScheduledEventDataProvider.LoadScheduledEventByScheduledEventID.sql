-- resolve_table: scheduled_event
-- resolve_keys: SCHEDULED_EVENT_ID
-- dev_completed: -1
select * from scheduled_event where SCHEDULED_EVENT_ID = :SCHEDULED_EVENT_ID
