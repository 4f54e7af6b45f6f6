-- resolve_table: ACRISS_CODE
-- resolve_keys: ACRISS_CODE_PKEY
-- dev_completed: -1
select * from ACRISS_CODE where KTN_ACRISS_GROUP = -1 order by ACRISS_GROUP_PKEY
