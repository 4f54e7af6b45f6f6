-- resolve_table: Invoice Header
-- resolve_keys: INVOICE_ID
-- dev_completed: -1
-- The caller adds the booking condition.
select * from "Invoice Header" order by "InvoiceDate", INVOICE_ID
