-- resolve_table: Invoice Item
-- resolve_keys: InvoiceItem
-- dev_completed: -1
select * from "Invoice Item" where "InvoiceNo" = :INVOICE_ID
