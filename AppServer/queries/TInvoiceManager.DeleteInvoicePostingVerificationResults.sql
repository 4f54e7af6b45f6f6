-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
delete from INVOICE_POSTING_VERIFICATION
