-- resolve_table: Invoice Header
-- resolve_keys: INVOICE_ID
-- dev_completed: -1
select * from "Invoice Header" where "Cash Sheet Id" = :BANKING_HEADER_ID and COALESCE("Invs Posted", 0) = 0 order by "InvoiceDate", INVOICE_ID
