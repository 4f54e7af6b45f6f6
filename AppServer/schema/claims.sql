-- Accident details reports (personal-injury claims) raised on a booking and sent to the
-- broker network's accident-claim service. SYSTEM_STATUS: 1 stored and not yet accepted by
-- the service, 2 sent. A claim is never deleted.
CREATE TABLE IF NOT EXISTS PERSONAL_INJURY_CLAIM (
    PERSONAL_INJURY_CLAIM_PKEY VARCHAR(38) NOT NULL PRIMARY KEY,
    BOOKING_NO                 VARCHAR(10),
    CLAIM_DATE                 DATETIME,
    ACCIDENT_DATE              DATETIME,
    ACCIDENT_LOCATION          VARCHAR(200),
    ACCIDENT_CIRCUMSTANCES     TEXT,
    PASSENGERS_IN_VEHICLE      SMALLINT NOT NULL DEFAULT 0,
    DRIVER_FIRST_NAME          VARCHAR(40),
    DRIVER_SURNAME             VARCHAR(75),
    DRIVER_ADDRESS_LINE_1      VARCHAR(100),
    DRIVER_ADDRESS_LINE_2      VARCHAR(100),
    DRIVER_ADDRESS_TOWN        VARCHAR(60),
    DRIVER_ADDRESS_COUNTY      VARCHAR(60),
    DRIVER_ADDRESS_POSTCODE    VARCHAR(15),
    DRIVER_TEL_NO              VARCHAR(30),
    DRIVER_MOBILE_NO           VARCHAR(30),
    DRIVER_EMAIL               VARCHAR(100),
    DRIVER_DOB                 DATETIME,
    DRIVER_INJURIES            TEXT,
    VEHICLE_MAKE               VARCHAR(50),
    VEHICLE_MODEL              VARCHAR(50),
    VEHICLE_REG_NO             VARCHAR(20),
    VEHICLE_DAMAGE_DETAILS     TEXT,
    REPORTING_SITE             VARCHAR(100),
    SALES_PERSON_ID            VARCHAR(38),
    SYSTEM_STATUS              INTEGER
);
CREATE INDEX IF NOT EXISTS personal_injury_claim_booking ON PERSONAL_INJURY_CLAIM (BOOKING_NO);
CREATE INDEX IF NOT EXISTS personal_injury_claim_status ON PERSONAL_INJURY_CLAIM (SYSTEM_STATUS);

-- Which client may post a stored claim, until when: written only by the server's
-- "TAKE_FOR_SENDING", apart from the claim row the desk edits.
CREATE TABLE IF NOT EXISTS PERSONAL_INJURY_CLAIM_SENDING (
    PERSONAL_INJURY_CLAIM_PKEY VARCHAR(38) NOT NULL PRIMARY KEY,
    SENDING_BY                 VARCHAR(38) NOT NULL,
    SENDING_UNTIL              DATETIME NOT NULL
);
