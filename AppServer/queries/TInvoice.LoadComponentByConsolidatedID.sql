-- resolve_table: Invoice Header
-- resolve_keys: INVOICE_ID
-- dev_completed: -1
-- The component invoices of a consolidated invoice.
select * from "Invoice Header" where RELATED_ITEM_ID = :RELATED_ITEM_ID order by "Site_ID", "InvoiceDate"
