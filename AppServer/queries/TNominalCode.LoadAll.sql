-- resolve_table: ITEM_NOMCODES
-- resolve_keys: NomCode_Ref
-- dev_completed: -1
select * from ITEM_NOMCODES order by Site_ID, Item_Ref, NomCode_Ref
