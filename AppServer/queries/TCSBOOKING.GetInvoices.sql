-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select ih.INVOICE_ID, ih."BookingNo" as "Booking No", ih."InvoiceNo", ih."Type", ih."ClientNo", ih."InvoiceDate",
       ih."NetTotal", ih."VATAmount", ih."GrossTotal", ih."Printed", ih."Invs Posted", ih."FinalPBInv",
       (select COALESCE(SUM(pa."Payment"), 0) from "Payment Assignment" pa
          join "Payment" p on p."Receipt No" = pa."Receipt No"
         where pa.invoice_id = ih.INVOICE_ID) as PAID_AMOUNT,
       ih."Cash Sheet Id",
       COALESCE(ih."GrossTotal", 0) - (select COALESCE(SUM(pa."Payment"), 0) from "Payment Assignment" pa
          join "Payment" p on p."Receipt No" = pa."Receipt No"
         where pa.invoice_id = ih.INVOICE_ID) as outstanding_balance
  from "Invoice Header" ih
 where ih."BookingNo" = :pBookingNo and (ih."Type" is null or ih."Type" <> CAST(:pComponentType AS INTEGER))
 order by ih."InvoiceDate", ih.INVOICE_ID
