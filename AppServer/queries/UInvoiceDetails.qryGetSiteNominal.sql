-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The income nominal code of a site.
select income_nomcode from "Site Details" where "Site ID" = :SITE_ID
