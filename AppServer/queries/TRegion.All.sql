-- resolve_table: REGION
-- resolve_keys: REGION_PKEY
-- dev_completed: -1
select * from REGION order by REGION_NAME
