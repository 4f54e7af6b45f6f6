-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
-- Where an invoice is e-mailed: the account's invoice addresses, else the client's own.
select coalesce(nullif(a.EMAIL_ADDRESS, ''), c."EMail") as email, coalesce(a.CC_EMAIL_ADDRESS, '') as cc_email
  from "Invoice Header" ih
  join "Client" c on c."Client No" = ih."ClientNo"
  left join "Account" a on a."Client No" = c."Client No"
 where ih.INVOICE_ID = :InvoiceId
