-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The booking's invoices a charge may go on; the client narrows the types.
select ih.INVOICE_ID, ih."Type" as "type", ih."InvoiceNo", ih."InvoiceDate", c."Account No", c."Name", ih."GrossTotal"
  from "Invoice Header" ih
  left join "Client" c on c."Client No" = ih."ClientNo"
 where ih."BookingNo" = :pBookingNo
