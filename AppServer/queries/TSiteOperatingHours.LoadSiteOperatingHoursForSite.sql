-- resolve_table: SITE_OPERATING_HOURS
-- resolve_keys: SITE_ID;WEEK_DAY
-- dev_completed: -1
select * from SITE_OPERATING_HOURS where SITE_ID = :SITE_ID order by WEEK_DAY
