-- resolve_table: TMPLHDR
-- resolve_keys: TARIFF_TEMPLATE_PKEY
-- dev_completed: -1
select * from TMPLHDR order by Tmpl_Ref
