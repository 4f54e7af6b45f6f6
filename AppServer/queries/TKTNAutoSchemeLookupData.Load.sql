-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
select context, context_value from KTN_AUTO_SCHEME_LOOKUP order by context, context_value
