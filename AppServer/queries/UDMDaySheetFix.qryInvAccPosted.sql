-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The day sheet's invoices of account customers not yet posted.
select INVOICE_ID, "InvoiceNo", "Type" from "Invoice Header"
 where "Cash Sheet Id" = :pDaySheetRef and coalesce("Invs Posted", 0) = 0 and coalesce("Cust is an Account", 0) <> 0
