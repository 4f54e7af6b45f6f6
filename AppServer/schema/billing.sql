-- Billing schedules and their configurations, billing configurations and split billing: what
-- the business-object retrieval of a booking or a client loads in one call. RELATED_ITEM_ID is
-- "GLOBAL", a client id or a booking number; RELATED_ITEM_TYPE "GLOBAL", "CLIENT" or "BOOKING".
CREATE TABLE IF NOT EXISTS schedule_configuration (
    SCHEDULE_CONFIGURATION_ID       VARCHAR(38) NOT NULL PRIMARY KEY,
    RELATED_ITEM_ID                 VARCHAR(50) NOT NULL,
    RELATED_ITEM_TYPE               VARCHAR(20) NOT NULL,
    SCHEDULE_TYPE                   VARCHAR(20) NOT NULL,
    IS_ACTIVE                       SMALLINT,
    FREQUENCY                       VARCHAR(20),
    "INTERVAL"                      INTEGER,
    DURATION                        INTEGER,
    MINIMUM_SCHEDULE_DAYS           INTEGER,
    INVOICE_IN_ARREARS              SMALLINT,
    INVOICE_DATE_TO_PREVIOUS_PERIOD SMALLINT,
    LAST_DAY_INCLUSIVE              SMALLINT
);

CREATE TABLE IF NOT EXISTS schedule (
    SCHEDULE_ID               VARCHAR(38) NOT NULL PRIMARY KEY,
    SCHEDULE_STATE            INTEGER,
    START_DATE                DATETIME,
    END_DATE                  DATETIME,
    NEXT_DATE                 DATETIME,
    SCHEDULE_DATE             DATETIME,
    RELATED_ITEM_ID           VARCHAR(50),
    RELATED_ITEM_TYPE         VARCHAR(20),
    SCHEDULE_TYPE             VARCHAR(20),
    SCHEDULE_CONFIGURATION_ID VARCHAR(38),
    ADDITIONAL_INFORMATION    VARCHAR(255)
);

-- CONTRACT_AS: 0 "Corrective Invoice", 1 "Sum of Bills".
CREATE TABLE IF NOT EXISTS billing_configuration (
    BILLING_CONFIGURATION_ID VARCHAR(38) NOT NULL PRIMARY KEY,
    RELATED_ITEM_ID          VARCHAR(50) NOT NULL,
    RELATED_ITEM_TYPE        VARCHAR(20) NOT NULL,
    CONTRACT_AS              SMALLINT
);

-- The chargeable items of a client billed to a third party.
CREATE TABLE IF NOT EXISTS split_billing_client_configuration (
    ID           VARCHAR(38) NOT NULL PRIMARY KEY,
    CLIENT_ID    VARCHAR(50) NOT NULL,
    DESC_ITEM_ID VARCHAR(50) NOT NULL
);

CREATE TABLE IF NOT EXISTS split_billing_booking_configuration (
    BOOKING_ID         VARCHAR(50) NOT NULL PRIMARY KEY,
    SPLIT_BILL_BOOKING SMALLINT,
    THIRD_PARTY_ID     VARCHAR(50)
);

-- Which client pays each charge line of a split-billed booking.
CREATE TABLE IF NOT EXISTS split_billing_booking_charges_configuration (
    ID             VARCHAR(38) NOT NULL PRIMARY KEY,
    BOOKING_ID     VARCHAR(50) NOT NULL,
    CHARGE_LINE_ID VARCHAR(50) NOT NULL,
    CLIENT_ID      VARCHAR(50)
);

-- The GLOBAL configurations the setup screen shows and new ones start from: calendar months
-- billed in advance, not active; final invoices as the sum of the bills.
INSERT INTO schedule_configuration (SCHEDULE_CONFIGURATION_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE, SCHEDULE_TYPE, IS_ACTIVE,
    FREQUENCY, "INTERVAL", DURATION, MINIMUM_SCHEDULE_DAYS, INVOICE_IN_ARREARS, INVOICE_DATE_TO_PREVIOUS_PERIOD, LAST_DAY_INCLUSIVE)
    VALUES ('5c4e2a10-7b3d-4f61-9a2e-000000000001', 'GLOBAL', 'GLOBAL', 'BILLING', 0, 'MONTHLY', -2, 1, -1, 0, 0, 0)
    ON CONFLICT (SCHEDULE_CONFIGURATION_ID) DO NOTHING;
INSERT INTO billing_configuration (BILLING_CONFIGURATION_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE, CONTRACT_AS)
    VALUES ('5c4e2a10-7b3d-4f61-9a2e-000000000002', 'GLOBAL', 'GLOBAL', 1)
    ON CONFLICT (BILLING_CONFIGURATION_ID) DO NOTHING;
