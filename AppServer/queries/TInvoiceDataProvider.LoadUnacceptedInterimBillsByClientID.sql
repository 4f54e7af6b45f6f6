-- resolve_table: Invoice Header
-- resolve_keys: INVOICE_ID
-- dev_completed: -1
-- Interim bills of the client not yet accepted: no number given.
select * from "Invoice Header" where "ClientNo" = :ClientID and "Type" = :Type and COALESCE(trim("InvoiceNo"), '') = '' order by "InvoiceDate", INVOICE_ID
