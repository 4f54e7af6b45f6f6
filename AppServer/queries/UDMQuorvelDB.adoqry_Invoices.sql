-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The invoices and credit notes to post, at most :MaxRecords of them: those of clients, then those
-- of suppliers. The list adds its type and posted conditions to both parts.
select first :MaxRecords "Invoice Header".INVOICE_ID, "Invoice Header"."InvoiceNo", "Invoice Header"."Type",
       "Invoice Header"."BookingNo", "Client"."Name", "Client"."Account No", "Invoice Header"."NetTotal",
       "Invoice Header"."VATAmount" as "VatAmount", "Invoice Header"."GrossTotal", "Invoice Header"."InvoiceDate",
       "Invoice Header"."Cust is an Account", "Invoice Header"."Invs Posted", "Invoice Header"."Cash Sheet Id",
       "Site Details"."Site Name", "Invoice Header"."Site_ID"
  from "Invoice Header"
  join "Client" on "Client"."Client No" = "Invoice Header"."ClientNo"
  left outer join "Site Details" on "Site Details"."Site ID" = "Invoice Header"."Site_ID"
union all
select "Invoice Header".INVOICE_ID, "Invoice Header"."InvoiceNo", "Invoice Header"."Type",
       "Invoice Header"."BookingNo", SUPPLIER.Name as "Name", SUPPLIER."Account No", "Invoice Header"."NetTotal",
       "Invoice Header"."VATAmount" as "VatAmount", "Invoice Header"."GrossTotal", "Invoice Header"."InvoiceDate",
       "Invoice Header"."Cust is an Account", "Invoice Header"."Invs Posted", "Invoice Header"."Cash Sheet Id",
       "Site Details"."Site Name", "Invoice Header"."Site_ID"
  from "Invoice Header"
  join invoice_header_supplier on invoice_header_supplier.HEADER_INVOICE_ID = "Invoice Header".INVOICE_ID
  join SUPPLIER on SUPPLIER.SUPPLIER_ID = invoice_header_supplier.HEADER_SUPPLIER_ID
  left outer join "Site Details" on "Site Details"."Site ID" = "Invoice Header"."Site_ID"
 where coalesce("Invoice Header"."ClientNo", '') = ''
