-- resolve_table: CONTACTS
-- resolve_keys: CONTACTS_PKEY
-- dev_completed: -1
select * from CONTACTS where COMPANY_PKEY = :COMPANY_PKEY order by LAST_NAME, FIRST_NAME
