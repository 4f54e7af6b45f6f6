-- resolve_table: CONTACTS
-- resolve_keys: CONTACTS_PKEY
-- dev_completed: -1
select * from CONTACTS where CONTACTS_PKEY = :CONTACTS_PKEY
