-- The invoices of a vehicle, by the registration it entered the fleet with; the client shows
-- the type's name for O_STR_TYPE.
select h."InvoiceDate" as O_DATE, h."InvoiceNo" as O_REF_NO, h."Type" as O_TYPE, cast(h."Type" as varchar(30)) as O_STR_TYPE,
       h."NetTotal" as O_NET, h.INVOICE_ID as o_inv_id
  from "Invoice Header" h
 where h.REGISTRATION_NO = :iRegNo
 order by h."InvoiceDate", h."InvoiceNo"
