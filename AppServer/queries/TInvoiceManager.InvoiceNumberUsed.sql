-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select count(*) as INVOICE_COUNT from "Invoice Header" where "InvoiceNo" = :InvoiceNo
