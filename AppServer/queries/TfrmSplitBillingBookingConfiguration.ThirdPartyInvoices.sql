-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The booking's invoices addressed to a client (the split-billing third party).
select count(*) as INVOICE_COUNT from "Invoice Header" where "BookingNo" = :pBookingNo and "ClientNo" = :pClientNo
