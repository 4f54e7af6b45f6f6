-- resolve_table: VAT_PERIOD
-- resolve_keys: VAT_PERIOD_ID
-- dev_completed: -1
-- The period in force: the latest one started on or before the date.
select p.* from VAT_PERIOD p
 where p.vat_period_start_date = (select max(q.vat_period_start_date) from VAT_PERIOD q where q.vat_period_start_date <= :iDate)
