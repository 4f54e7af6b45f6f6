-- resolve_table: VAT_RATE
-- resolve_keys: VAT_RATE_ID
-- dev_completed: -1
-- The rates of the period in force at the date: the latest one started on or before it.
select r.* from VAT_RATE r
  join VAT_PERIOD p on p.VAT_PERIOD_ID = r.VAT_PERIOD_ID
 where p.vat_period_start_date = (select max(q.vat_period_start_date) from VAT_PERIOD q where q.vat_period_start_date <= :iDate)
 order by r.TAX_CODE
