-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- Every site, for the site file of the customer-specific export.
select * from "Site Details" order by "Site ID"
