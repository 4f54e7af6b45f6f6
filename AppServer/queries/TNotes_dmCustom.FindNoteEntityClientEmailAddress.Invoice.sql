select c."EMail" from "Invoice Header" i join "Client" c on c."Client No" = i."ClientNo" where i.INVOICE_ID = :invoice_key or i."InvoiceNo" = :invoice_key
