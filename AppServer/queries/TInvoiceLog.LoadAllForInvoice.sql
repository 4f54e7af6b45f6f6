-- resolve_table: INVOICE_LOG
-- resolve_keys: ID
-- dev_completed: -1
select * from INVOICE_LOG where INVOICE_ID = :INVOICE_ID order by LOG_TS desc
