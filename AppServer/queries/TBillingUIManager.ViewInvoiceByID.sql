-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
select "Type" from "Invoice Header" where INVOICE_ID = :InvoiceId
