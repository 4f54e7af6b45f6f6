-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
-- The invoice list; the list adds its criteria and its type filter. The row cap is its one parameter.
select first :RecordLimit ih.*, c."Client No" as CLIENT_NO, c."Account No" as CLIENT_ACCOUNT_NO, c."Name" as CLIENT_NAME,
       s."Supplier No" as SUPPLIER_NO, s."Account No" as SUPPLIER_ACCOUNT_NO, s.Name as SUPPLIER_NAME,
       case when coalesce(trim(ih."InvoiceNo"), '') = '' and coalesce(ih.FINALISED, 0) = 0 then 0 else -1 end as INVOICE_FINALISED,
       b.OUTSTANDING_BALANCE, coalesce(nullif(a.EMAIL_ADDRESS, ''), c."EMail") as email, a.CC_EMAIL_ADDRESS as cc_email
  from "Invoice Header" ih
  left join "Client" c on c."Client No" = ih."ClientNo"
  left join "Account" a on a."Client No" = ih."ClientNo"
  left join invoice_header_supplier ihs on ihs.HEADER_INVOICE_ID = ih.INVOICE_ID
  left join SUPPLIER s on s.SUPPLIER_ID = ihs.HEADER_SUPPLIER_ID
  left join "Booking" b on b."Booking No" = ih."BookingNo"
