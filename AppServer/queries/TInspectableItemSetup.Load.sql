-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select * from INSPECTABLE_ITEM_SETUP order by TABLE_NAME_READABLE, FIELD_NAME_READABLE
