-- resolve_table: special_dates
-- resolve_keys: SPECIAL_DATES_PKEY
-- dev_completed: -1
select * from special_dates order by SPECIAL_DATE
