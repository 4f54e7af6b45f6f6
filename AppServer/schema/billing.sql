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

-- Tax codes, VAT periods (each in force from its start date to the next one's) and the
-- percentage of each tax code in a period.
CREATE TABLE IF NOT EXISTS TAX_CODE (
    TAX_CODE_ID          VARCHAR(10) NOT NULL PRIMARY KEY,
    TAX_CODE_DESCRIPTION VARCHAR(50)
);

CREATE TABLE IF NOT EXISTS VAT_PERIOD (
    VAT_PERIOD_ID          VARCHAR(38) NOT NULL PRIMARY KEY,
    vat_period_start_date  DATE,
    vat_period_description VARCHAR(100)
);
-- A date has one VAT period in force.
CREATE UNIQUE INDEX IF NOT EXISTS vat_period_start ON VAT_PERIOD (vat_period_start_date);

CREATE TABLE IF NOT EXISTS VAT_RATE (
    VAT_RATE_ID    VARCHAR(38) NOT NULL PRIMARY KEY,
    VAT_PERIOD_ID  VARCHAR(38) NOT NULL,
    TAX_CODE       VARCHAR(10) NOT NULL,
    VAT_RATE_VALUE DECIMAL(9,4)
);
CREATE INDEX IF NOT EXISTS vat_rate_period ON VAT_RATE (VAT_PERIOD_ID);

INSERT INTO TAX_CODE (TAX_CODE_ID, TAX_CODE_DESCRIPTION) VALUES ('T0', 'Standard rate (default)') ON CONFLICT (TAX_CODE_ID) DO NOTHING;
INSERT INTO TAX_CODE (TAX_CODE_ID, TAX_CODE_DESCRIPTION) VALUES ('T1', 'Standard rate') ON CONFLICT (TAX_CODE_ID) DO NOTHING;
INSERT INTO TAX_CODE (TAX_CODE_ID, TAX_CODE_DESCRIPTION) VALUES ('T2', 'Exempt') ON CONFLICT (TAX_CODE_ID) DO NOTHING;
INSERT INTO TAX_CODE (TAX_CODE_ID, TAX_CODE_DESCRIPTION) VALUES ('T5', 'Reduced rate') ON CONFLICT (TAX_CODE_ID) DO NOTHING;
INSERT INTO TAX_CODE (TAX_CODE_ID, TAX_CODE_DESCRIPTION) VALUES ('T9', 'Outside the scope') ON CONFLICT (TAX_CODE_ID) DO NOTHING;
-- Day serials: 40179 is 01/01/2010, 40544 is 01/01/2011.
INSERT INTO VAT_PERIOD (VAT_PERIOD_ID, vat_period_start_date, vat_period_description) VALUES ('vp-2010', 40179, 'Standard rate 17.5%') ON CONFLICT (VAT_PERIOD_ID) DO NOTHING;
INSERT INTO VAT_PERIOD (VAT_PERIOD_ID, vat_period_start_date, vat_period_description) VALUES ('vp-2011', 40544, 'Standard rate 20%') ON CONFLICT (VAT_PERIOD_ID) DO NOTHING;
INSERT INTO VAT_RATE (VAT_RATE_ID, VAT_PERIOD_ID, TAX_CODE, VAT_RATE_VALUE) VALUES ('vr-2010-t0', 'vp-2010', 'T0', 17.5) ON CONFLICT (VAT_RATE_ID) DO NOTHING;
INSERT INTO VAT_RATE (VAT_RATE_ID, VAT_PERIOD_ID, TAX_CODE, VAT_RATE_VALUE) VALUES ('vr-2010-t1', 'vp-2010', 'T1', 17.5) ON CONFLICT (VAT_RATE_ID) DO NOTHING;
INSERT INTO VAT_RATE (VAT_RATE_ID, VAT_PERIOD_ID, TAX_CODE, VAT_RATE_VALUE) VALUES ('vr-2011-t0', 'vp-2011', 'T0', 20) ON CONFLICT (VAT_RATE_ID) DO NOTHING;
INSERT INTO VAT_RATE (VAT_RATE_ID, VAT_PERIOD_ID, TAX_CODE, VAT_RATE_VALUE) VALUES ('vr-2011-t1', 'vp-2011', 'T1', 20) ON CONFLICT (VAT_RATE_ID) DO NOTHING;
INSERT INTO VAT_RATE (VAT_RATE_ID, VAT_PERIOD_ID, TAX_CODE, VAT_RATE_VALUE) VALUES ('vr-2011-t5', 'vp-2011', 'T5', 5) ON CONFLICT (VAT_RATE_ID) DO NOTHING;

-- Invoice lines; "InvoiceNo" holds the INVOICE_ID of the line's invoice.
CREATE TABLE IF NOT EXISTS "Invoice Item" (
    "InvoiceItem"        VARCHAR(38) NOT NULL PRIMARY KEY,
    "InvoiceNo"          VARCHAR(38),
    "BookingNo"          VARCHAR(10),
    "Item_Ref"           VARCHAR(20),
    "Description"        VARCHAR(255),
    "NoOfItems"          DECIMAL(18,4),
    "NetPerItem"         CURRENCY,
    "NetTotal"           CURRENCY,
    "VatAmount"          CURRENCY,
    "GrossTotal"         CURRENCY,
    "VATRate"            DECIMAL(9,4),
    VAT_AMOUNT_MODIFIED  SMALLINT,
    "VAT_Adjusted"       SMALLINT,
    RECHARGE_NET_TOTAL   CURRENCY,
    -- The recharge category of a purchase line.
    RECHARGE_CATEGORY_ID VARCHAR(38)
);
CREATE INDEX IF NOT EXISTS invoice_item_invoice ON "Invoice Item" ("InvoiceNo");

-- One run of a schedule; an interim bill names its event in SCHEDULED_EVENT_ID.
CREATE TABLE IF NOT EXISTS scheduled_event (
    SCHEDULED_EVENT_ID   VARCHAR(38) NOT NULL PRIMARY KEY,
    SCHEDULE_ID          VARCHAR(38),
    SCHEDULED_EVENT_DATE DATETIME,
    RELATED_ITEM_ID      VARCHAR(50),
    RELATED_ITEM_TYPE    VARCHAR(20)
);

-- What happened to an invoice: LOG_TYPE 1 e-mailed, 2 posted, 3 exported, 4 printed.
CREATE TABLE IF NOT EXISTS INVOICE_LOG (
    ID         VARCHAR(38) NOT NULL PRIMARY KEY,
    INVOICE_ID VARCHAR(38) NOT NULL,
    LOG_TS     DATETIME,
    LOG_TYPE   INTEGER,
    NOTES      VARCHAR(2000)
);
CREATE INDEX IF NOT EXISTS invoice_log_invoice ON INVOICE_LOG (INVOICE_ID);

-- Differences found by the last verification of posted invoices against the accounts.
CREATE TABLE IF NOT EXISTS INVOICE_POSTING_VERIFICATION (
    ID           VARCHAR(38) NOT NULL PRIMARY KEY,
    INVOICE_ID   VARCHAR(38),
    "InvoiceNo"  VARCHAR(30),
    DIFFERENCE   VARCHAR(255),
    VERIFIED_TS  DATETIME,
    -- One row of a dry-run comparison with the accounting package.
    INVOICE_NO               VARCHAR(30),
    OLD_INVOICE_NUMBER       VARCHAR(30),
    BOOKING_ID               VARCHAR(10),
    INVOICE_TYPE             SMALLINT,
    NET_DIFFERENCE           CURRENCY,
    VAT_DIFFERENCE           CURRENCY,
    IS_IN_ACCOUNTING_PACKAGE SMALLINT,
    ADDITIONAL_INFO          VARCHAR(500)
);

-- Tax codes T3, T4, T6, T7 and T8 complete the ten the VAT editor shows.
INSERT INTO TAX_CODE (TAX_CODE_ID, TAX_CODE_DESCRIPTION) VALUES ('T3', 'Tax code 3') ON CONFLICT (TAX_CODE_ID) DO NOTHING;
INSERT INTO TAX_CODE (TAX_CODE_ID, TAX_CODE_DESCRIPTION) VALUES ('T4', 'Tax code 4') ON CONFLICT (TAX_CODE_ID) DO NOTHING;
INSERT INTO TAX_CODE (TAX_CODE_ID, TAX_CODE_DESCRIPTION) VALUES ('T6', 'Tax code 6') ON CONFLICT (TAX_CODE_ID) DO NOTHING;
INSERT INTO TAX_CODE (TAX_CODE_ID, TAX_CODE_DESCRIPTION) VALUES ('T7', 'Tax code 7') ON CONFLICT (TAX_CODE_ID) DO NOTHING;
INSERT INTO TAX_CODE (TAX_CODE_ID, TAX_CODE_DESCRIPTION) VALUES ('T8', 'Tax code 8') ON CONFLICT (TAX_CODE_ID) DO NOTHING;

-- The stored copy of a generated report, one per related item and report file.
CREATE TABLE IF NOT EXISTS REPORT_ARCHIVE (
    REPORT_ARCHIVE_ID VARCHAR(38) NOT NULL PRIMARY KEY,
    RELATED_ITEM_ID   VARCHAR(38) NOT NULL,
    REPORT_TYPE       VARCHAR(255) NOT NULL,
    FILE_NAME         VARCHAR(255),
    REPORT_DATA       BLOB
);
CREATE INDEX IF NOT EXISTS report_archive_item ON REPORT_ARCHIVE (RELATED_ITEM_ID, REPORT_TYPE);
