-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
select * from DESCITEM order by Item_Ref
