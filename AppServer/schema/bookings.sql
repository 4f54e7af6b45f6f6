-- The bookings, as far as the vehicle records and the dashboard read them: the booking row,
-- its vehicle rows and its charge lines.
CREATE TABLE IF NOT EXISTS "Booking" (
    "BookingNo"     VARCHAR(10) NOT NULL PRIMARY KEY,
    "Status"        VARCHAR(20),
    "Client No"     VARCHAR(10),
    RIVAL_INSURANCE SMALLINT,
    VOR             SMALLINT,
    "Cust is an Account" SMALLINT NOT NULL DEFAULT 0,
    print_charges   SMALLINT,
    "Net Total"     CURRENCY
);

CREATE TABLE IF NOT EXISTS "BookVehicle" (
    BOOKVEHICLE_PKEY VARCHAR(38) NOT NULL PRIMARY KEY,
    "BookingNo"      VARCHAR(10) NOT NULL,
    "SeqNo"          INTEGER,
    "RegistrationNo" VARCHAR(20),
    CURRENT_REG_NO   VARCHAR(20),
    "Status"         VARCHAR(20),
    "PUDate"         DATETIME,
    "PUTime"         VARCHAR(5),
    "ReturnDate"     DATETIME,
    "ReturnTime"     VARCHAR(5),
    "PUSite"         VARCHAR(20),
    "ReturnSite"     VARCHAR(20),
    "CI Mileage"     INTEGER,
    ci_fuel_level    VARCHAR(5)
);
CREATE INDEX IF NOT EXISTS bookvehicle_registration ON "BookVehicle" ("RegistrationNo");

CREATE TABLE IF NOT EXISTS CHRGLINE (
    Charge_Line_Rec_ID VARCHAR(10) NOT NULL PRIMARY KEY,
    UPDATEDAT          DATETIME,
    UPDATEDSITEID      VARCHAR(20),
    Booking_No         VARCHAR(10) NOT NULL,
    Line_No            INTEGER,
    Item_Ref           VARCHAR(10),
    Net                CURRENCY,
    VAT                CURRENCY
);
CREATE INDEX IF NOT EXISTS chrgline_booking ON CHRGLINE (Booking_No);
