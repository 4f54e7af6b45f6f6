-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select ih.INVOICE_ID, ih."BookingNo" as "Booking No", ih."InvoiceNo", ih."Type", ih."InvoiceDate", ih."NetTotal",
       ih."VATAmount", ih."GrossTotal",
       CASE WHEN ih."Type" = 1 AND ih."InvoiceDate" < CURRENT_TIMESTAMP THEN 'Due'
            WHEN ih."Type" = 1 THEN 'Scheduled'
            ELSE 'Invoiced' END as accepted
  from "Invoice Header" ih
 where ih."BookingNo" = :pBookingNo and ih.interim_billed = -1 and (ih."InvoiceNo" is null or ih."InvoiceNo" = '')
   and ih.consolidate_invoice = 0
 order by ih."InvoiceDate" desc, ih.INVOICE_ID desc
