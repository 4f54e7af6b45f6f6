-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
-- Templates with their type name, grouped by type; "ALL" or an empty name lists every type.
select t.INVOICE_TEMPLATE_PKEY, t.INVOICE_TEMPLATE_NAME, t.INVOICE_TEMPLATE_TYPE_PKEY, tt.INVOICE_TEMPLATE_TYPE_NAME, t.INVOICE_TEMPLATE_NOTES
  from invoice_template t
  left join invoice_template_type tt on tt.INVOICE_TEMPLATE_TYPE_PKEY = t.INVOICE_TEMPLATE_TYPE_PKEY
 where (:TypeName = 'ALL' or :TypeName2 = '' or tt.INVOICE_TEMPLATE_TYPE_NAME = :TypeName3)
 order by tt.INVOICE_TEMPLATE_TYPE_NAME, t.INVOICE_TEMPLATE_NAME
