-- resolve_table: Invoice Header
-- resolve_keys: INVOICE_ID
-- dev_completed: -1
select * from "Invoice Header" where RELATED_ITEM_ID = :RELATED_ITEM_ID
