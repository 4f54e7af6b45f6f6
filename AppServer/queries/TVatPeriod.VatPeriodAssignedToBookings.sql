-- dev_completed: -1
select (select count(*) from "Booking" b where b.VAT_PERIOD_ID = :iVatPeriodID) as BOOKING_COUNT,
       (select count(*) from "Invoice Header" i where i.VAT_PERIOD_ID = :iVatPeriodID) as INVOICE_COUNT
