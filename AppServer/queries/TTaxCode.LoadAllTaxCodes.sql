-- resolve_table: TAX_CODE
-- resolve_keys: TAX_CODE_ID
-- dev_completed: -1
select * from TAX_CODE order by TAX_CODE_ID
