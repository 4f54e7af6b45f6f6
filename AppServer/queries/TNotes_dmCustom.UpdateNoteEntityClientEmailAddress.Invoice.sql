update "Client" set "EMail" = :email where "Client No" = (select i."ClientNo" from "Invoice Header" i where i.INVOICE_ID = :invoice_key or i."InvoiceNo" = :invoice_key)
