-- resolve_table: LISTS
-- resolve_keys: LIST_ID
-- dev_completed: -1
select * from LISTS order by LIST_NAME
