-- resolve_table: COMPANY_DETAILS
-- resolve_keys: COMPANY_DETAILS_PKEY
-- dev_completed: -1
select * from COMPANY_DETAILS
