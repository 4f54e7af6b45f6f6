-- resolve_table: Make and Model
-- resolve_keys: MakeModel No
-- dev_completed: -1
select * from "Make and Model"
