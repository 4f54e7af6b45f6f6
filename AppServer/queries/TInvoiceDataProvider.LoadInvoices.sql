-- resolve_table: Invoice Header
-- resolve_keys: INVOICE_ID
-- dev_completed: -1
-- The caller adds the client condition and the order.
select * from "Invoice Header" where "Type" = :Type
