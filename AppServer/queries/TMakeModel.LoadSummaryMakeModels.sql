-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
select "MakeModel No", "Make", "Model" from "Make and Model"
