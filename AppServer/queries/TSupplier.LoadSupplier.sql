-- resolve_table: SUPPLIER
-- resolve_keys: SUPPLIER_ID
-- dev_completed: -1
select * from SUPPLIER where SUPPLIER_ID = :SUPPLIER_ID
