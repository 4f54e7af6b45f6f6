-- resolve_table: VAT_PERIOD
-- resolve_keys: VAT_PERIOD_ID
-- dev_completed: -1
select * from VAT_PERIOD order by vat_period_start_date
