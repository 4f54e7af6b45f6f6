-- resolve_table: VAT_RATE
-- resolve_keys: VAT_RATE_ID
-- dev_completed: -1
select * from VAT_RATE where VAT_PERIOD_ID = :iVatPeriodID and TAX_CODE = :iTaxCode
