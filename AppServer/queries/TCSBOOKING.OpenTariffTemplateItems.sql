-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select ti.Item_Ref, d.Description, d.Editable, ti.Default_Required, ti.MAX_ITEMS, CAST(0 AS SMALLINT) as Include
  from TARIFF t
  join TMPLITEM ti on ti.Tmpl_Ref = t.Tmpl_Ref
  join DESCITEM d on d.Item_Ref = ti.Item_Ref
 where t.Tariff_No = :TARNO
 order by ti.Item_Ref
