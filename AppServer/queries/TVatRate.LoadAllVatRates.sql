-- resolve_table: VAT_RATE
-- resolve_keys: VAT_RATE_ID
-- dev_completed: -1
select * from VAT_RATE order by VAT_PERIOD_ID, TAX_CODE
