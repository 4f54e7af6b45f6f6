-- resolve_table: Group
-- resolve_keys: GROUP_PKEY
-- dev_completed: -1
select * from "Group" order by "Group"
