-- resolve_table: DESCITEM
-- resolve_keys: Item_Ref
-- dev_completed: -1
select * from DESCITEM order by Item_Ref
