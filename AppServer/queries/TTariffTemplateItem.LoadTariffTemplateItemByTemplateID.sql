-- resolve_table: TMPLITEM
-- resolve_keys: Item_Row_Ref
-- dev_completed: -1
select * from TMPLITEM where Tmpl_Ref = :iTemplateID order by Item_Ref, Item_Row_Ref
