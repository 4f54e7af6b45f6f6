-- The bookings, as far as the vehicle records read them: the booking row and its vehicle rows.
CREATE TABLE IF NOT EXISTS "Booking" (
    "BookingNo"     VARCHAR(10) NOT NULL PRIMARY KEY,
    "Status"        VARCHAR(20),
    "Client No"     VARCHAR(10),
    RIVAL_INSURANCE SMALLINT,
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
