-- resolve_table: ADDRESS
-- resolve_keys: ADDRESS_ID
-- dev_completed: -1
select * from ADDRESS where ADDRESS_ID = :ADDRESS_ID
