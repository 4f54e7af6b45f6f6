-- The bookings the last run of the final invoices left without one, with the reason.
CREATE TABLE IF NOT EXISTS booking_invoice_error (
    "BookingNo"  VARCHAR(10) NOT NULL,
    "ErrorMsg"   VARCHAR(255)
);
