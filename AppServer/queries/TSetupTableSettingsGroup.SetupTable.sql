-- resolve_table: Setup
-- resolve_keys: PKey
-- dev_completed: -1
select * from Setup
