-- resolve_table: EMAIL_TEMPLATE
-- resolve_keys: TEMPLATE_ID
-- dev_completed: -1
select TEMPLATE_ID, TEMPLATE_IDENTIFIER, TEMPLATE_NAME from EMAIL_TEMPLATE order by TEMPLATE_NAME
