-- resolve_table: ACRISS_CODE
-- resolve_keys: ACRISS_CODE_PKEY
-- dev_completed: -1
select * from ACRISS_CODE order by ACRISS_CODE
