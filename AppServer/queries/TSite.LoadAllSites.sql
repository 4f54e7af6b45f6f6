-- resolve_table: Site Details
-- resolve_keys: Site ID
-- dev_completed: -1
select * from "Site Details" order by "Site ID"
