-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The client's latest consolidated invoice.
select first 1 INVOICE_ID as invoice_id, "NetTotal", "VATAmount" as "VatAmount", "GrossTotal", "InvoiceDate" from "Invoice Header"
 where "ClientNo" = :iClientNo and "Type" = 14
 order by "InvoiceDate" desc
