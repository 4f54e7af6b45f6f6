-- query_name: TSunAccountsClientSupplier.LoadByDaySheet
-- resolve_table:
-- dev_completed: -1
-- The clients and suppliers the invoices of a day sheet are made out to, by party number.
select c."Client No" as id, c."Account No" as account_number, c."Name" as party_name
  from "Client" c
 where c."Client No" in (select i."ClientNo" from "Invoice Header" i where i."Cash Sheet Id" = :ClientSheetID)
union
select s.SUPPLIER_ID as id, s."Account No" as account_number, s.Name as party_name
  from SUPPLIER s
 where s.SUPPLIER_ID in (select ihs.HEADER_SUPPLIER_ID from invoice_header_supplier ihs
                           join "Invoice Header" i on i.INVOICE_ID = ihs.HEADER_INVOICE_ID
                          where i."Cash Sheet Id" = :SupplierSheetID)
