-- query_name: TAccountingPeriod.LoadAll
-- resolve_table: ACCOUNTING_PERIOD
-- resolve_keys: ACCOUNTING_PERIOD_ID
-- dev_completed: -1
-- Every accounting period; the client finds the period of a date among them.
select ACCOUNTING_PERIOD_ID, ACCOUNTING_PERIOD_NAME, ACCOUNTING_PERIOD_STARTS
  from ACCOUNTING_PERIOD
 order by ACCOUNTING_PERIOD_STARTS, ACCOUNTING_PERIOD_ID
