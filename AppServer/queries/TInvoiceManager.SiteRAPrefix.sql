-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select "Site ID", "SiteRAPrefix" from "Site Details"
