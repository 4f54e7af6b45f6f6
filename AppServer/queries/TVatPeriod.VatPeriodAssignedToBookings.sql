-- dev_completed: -1
select count(*) as BOOKING_COUNT from "Booking" b where b.VAT_PERIOD_ID = :iVatPeriodID
