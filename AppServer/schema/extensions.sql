-- Notes written on bookings by the extensions screen (why a hire is to be collected back).
CREATE TABLE IF NOT EXISTS BOOKINGNOTES (
    PKEY        VARCHAR(38) NOT NULL PRIMARY KEY,
    BOOKINGNO   VARCHAR(10),
    USERID      VARCHAR(38),
    DATEENTERED DATETIME,
    NOTE        VARCHAR(1000)
);
CREATE INDEX IF NOT EXISTS bookingnotes_booking ON BOOKINGNOTES (BOOKINGNO);

-- The password that lets the extensions screen extend a client on stop (the server checks it).
INSERT INTO secret_setting (configuration_name, configuration_value) VALUES ('BOOKING_ON_STOP_OVERRIDE_PASSWORD', 'TULVEK')
    ON CONFLICT (configuration_name) DO NOTHING;
