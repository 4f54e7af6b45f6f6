-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The invoices and credit notes to post, at most 3000 of them: those of clients, then those of
-- suppliers.
/*3000*/ select h.INVOICE_ID, h."InvoiceNo", h."Type", h."BookingNo", c."Name", c."Account No", h."NetTotal",
       h."VATAmount" as "VatAmount", h."GrossTotal", h."InvoiceDate", h."Cust is an Account", h."Invs Posted",
       h."Cash Sheet Id", s."Site Name", h."Site_ID"
  from "Invoice Header" h
  join "Client" c on c."Client No" = h."ClientNo"
  left outer join "Site Details" s on s."Site ID" = h."Site_ID"
union all
select h.INVOICE_ID, h."InvoiceNo", h."Type", h."BookingNo", sp.Name, sp."Account No", h."NetTotal",
       h."VATAmount" as "VatAmount", h."GrossTotal", h."InvoiceDate", h."Cust is an Account", h."Invs Posted",
       h."Cash Sheet Id", s."Site Name", h."Site_ID"
  from "Invoice Header" h
  join invoice_header_supplier ihs on ihs.HEADER_INVOICE_ID = h.INVOICE_ID
  join SUPPLIER sp on sp.SUPPLIER_ID = ihs.HEADER_SUPPLIER_ID
  left outer join "Site Details" s on s."Site ID" = h."Site_ID"
 where h."ClientNo" is null or h."ClientNo" = ''
