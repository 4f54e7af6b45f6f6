-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select * from ISO_COUNTRY order by ISO_COUNTRY_PKEY
