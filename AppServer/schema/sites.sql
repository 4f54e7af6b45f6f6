-- The hire company's branches (sites) and which sites a site manages.
CREATE TABLE IF NOT EXISTS "Site Details" (
    "Site ID"                    VARCHAR(20) NOT NULL PRIMARY KEY,
    "Site Name"                  VARCHAR(100),
    CRes                         INTEGER,
    "Virtual"                    INTEGER,
    ARCHIVED                     INTEGER,
    EXCESS_REIMBURSEMENT_ENABLED INTEGER,
    BROKER_SCHEME_ID             VARCHAR(50),
    ADDRESS1                     VARCHAR(100),
    TOWN                         VARCHAR(60),
    POSTCODE                     VARCHAR(12),
    TELEPHONE                    VARCHAR(30),
    "Address 1"                  VARCHAR(31),
    "Address 2"                  VARCHAR(31),
    "Address 3"                  VARCHAR(31),
    "Address 4"                  VARCHAR(31),
    "Address 5"                  VARCHAR(10),
    "Contact Name"               VARCHAR(30),
    "Telephone No"               VARCHAR(38),
    "Fax No"                     VARCHAR(38),
    "Modem No"                   VARCHAR(38),
    HQ                           SMALLINT NOT NULL DEFAULT 0,
    BILLING_OFFICE               SMALLINT,
    VEHICLE_SUPPLY               SMALLINT,
    MOBILE_ENABLED               SMALLINT,
    REGION_PKEY                  VARCHAR(38),
    EMAIL_ADDRESS                VARCHAR(100),
    SPECIAL_DETAILS              TEXT,
    Default_Tar_Rate             VARCHAR(10),
    DEFAULT_WEB_RATE             VARCHAR(50),
    "DeptCode"                   INTEGER,
    "CashAccount_Nom_Code"       VARCHAR(10),
    VATNomCode                   VARCHAR(10),
    CASH_CHEQUE_CONTROL_ACCOUNT  VARCHAR(20),
    CREDIT_CARD_CONTROL_ACCOUNT  VARCHAR(20),
    DEPOSIT_CONTROL_ACCOUNT      VARCHAR(20),
    CASH_INVOICE_CREDIT_CONTROL_ACC VARCHAR(20),
    KTN_LOCATION_UUID            VARCHAR(38),
    KTN_STATUS                   INTEGER,
    WEBSITE_ADDRESS              VARCHAR(100),
    CREDIT_CARD_NOM_CODE         VARCHAR(10),
    EMAIL_FROM_NAME              VARCHAR(100),
    NOMINAL_ACCOUNT_REF          VARCHAR(20),
    company_no                   VARCHAR(20),
    BATCH_EMAIL_SUBJECT          VARCHAR(200),
    BATCH_EMAIL_BODY             TEXT,
    BANK_NAME                    VARCHAR(50),
    ACCOUNT_NAME                 VARCHAR(50),
    ADDRESS_LINE_1               VARCHAR(50),
    SORT_CODE                    VARCHAR(20),
    ACCOUNT_NO                   VARCHAR(20),
    "SiteRAPrefix"               VARCHAR(10),
    -- The number the quote asks hirers to phone to arrange a collection.
    FREEPHONE                    VARCHAR(25),
    -- The accounts posting: the site's package data, its invoice prefixes, analysis codes and
    -- income nominal code.
    AccountsDataPath             VARCHAR(255),
    INVPREFIX                    VARCHAR(10),
    ACC_INVOICE_PREFIX_REPLACEMENT VARCHAR(10),
    analysis1                    VARCHAR(20),
    analysis2                    VARCHAR(20),
    analysis3                    VARCHAR(20),
    analysis4                    VARCHAR(20),
    analysis5                    VARCHAR(20),
    analysis6                    VARCHAR(20),
    income_nomcode               VARCHAR(15)
);

CREATE TABLE IF NOT EXISTS SITE_MANAGE (
    SITE_MANAGE_ID  VARCHAR(38) NOT NULL PRIMARY KEY,
    UPDATEDAT       DATETIME,
    SITE_ID         VARCHAR(20) NOT NULL,
    MANAGED_SITE_ID VARCHAR(20) NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS site_manage_pair ON SITE_MANAGE (SITE_ID, MANAGED_SITE_ID);

INSERT INTO "Site Details" ("Site ID", "Site Name", CRes, "Virtual", ARCHIVED, EXCESS_REIMBURSEMENT_ENABLED, BROKER_SCHEME_ID, ADDRESS1, TOWN, POSTCODE, TELEPHONE)
    VALUES ('HQ', 'Head Office', -1, 0, 0, 0, '', '1 Station Road', 'Northam', 'NR1 1AA', '01632 960001')
    ON CONFLICT ("Site ID") DO NOTHING;
INSERT INTO "Site Details" ("Site ID", "Site Name", CRes, "Virtual", ARCHIVED, EXCESS_REIMBURSEMENT_ENABLED, BROKER_SCHEME_ID, ADDRESS1, TOWN, POSTCODE, TELEPHONE)
    VALUES ('NTH', 'Northam Branch', 0, 0, 0, -1, '', '12 Mill Lane', 'Northam', 'NR2 4BB', '01632 960002')
    ON CONFLICT ("Site ID") DO NOTHING;
INSERT INTO "Site Details" ("Site ID", "Site Name", CRes, "Virtual", ARCHIVED, EXCESS_REIMBURSEMENT_ENABLED, BROKER_SCHEME_ID, ADDRESS1, TOWN, POSTCODE, TELEPHONE)
    VALUES ('STH', 'Southby Branch', 0, 0, 0, 0, '', '3 Quay Street', 'Southby', 'SB3 7CC', '01632 960003')
    ON CONFLICT ("Site ID") DO NOTHING;
INSERT INTO "Site Details" ("Site ID", "Site Name", CRes, "Virtual", ARCHIVED, EXCESS_REIMBURSEMENT_ENABLED, BROKER_SCHEME_ID, ADDRESS1, TOWN, POSTCODE, TELEPHONE)
    VALUES ('WEB', 'Web Bookings', 0, -1, 0, 0, '', '', '', '', '')
    ON CONFLICT ("Site ID") DO NOTHING;
INSERT INTO "Site Details" ("Site ID", "Site Name", CRes, "Virtual", ARCHIVED, EXCESS_REIMBURSEMENT_ENABLED, BROKER_SCHEME_ID, ADDRESS1, TOWN, POSTCODE, TELEPHONE)
    VALUES ('OLD', 'Eastgate (closed)', 0, 0, -1, 0, '', '', 'Eastgate', '', '')
    ON CONFLICT ("Site ID") DO NOTHING;

INSERT INTO SITE_MANAGE (SITE_MANAGE_ID, UPDATEDAT, SITE_ID, MANAGED_SITE_ID)
    VALUES ('b9d1c6a2-5f3e-4c1a-9e0b-000000000001', 46000, 'HQ', 'NTH') ON CONFLICT DO NOTHING;
INSERT INTO SITE_MANAGE (SITE_MANAGE_ID, UPDATEDAT, SITE_ID, MANAGED_SITE_ID)
    VALUES ('b9d1c6a2-5f3e-4c1a-9e0b-000000000002', 46000, 'HQ', 'STH') ON CONFLICT DO NOTHING;

-- The organisation columns of the demonstration sites.
UPDATE "Site Details" SET "Address 1" = '1 Station Road', "Address 2" = 'Market Quarter', "Address 3" = 'Northam',
    "Address 4" = 'Westshire', "Address 5" = 'NR1 1AA', "Contact Name" = 'Quorvel Vehicle Hire Ltd',
    "Telephone No" = '01632 960001', "Fax No" = '01632 960101', "Modem No" = 'GB 123 4567 89', HQ = -1,
    BILLING_OFFICE = 0, VEHICLE_SUPPLY = -1, MOBILE_ENABLED = -1, REGION_PKEY = 'region-north',
    EMAIL_ADDRESS = 'headoffice@quorvel-hire.example', SPECIAL_DETAILS = 'Quorvel Vehicle Hire - Head Office',
    Default_Tar_Rate = 'STANDARD', DEFAULT_WEB_RATE = 'STANDARD', "DeptCode" = 1, KTN_LOCATION_UUID = 'b7c61f4e-2a59-4d0e-8f1a-5e6c7d8e9f01',
    KTN_STATUS = 0 WHERE "Site ID" = 'HQ' AND "Address 1" IS NULL;
UPDATE "Site Details" SET "Address 1" = '12 Mill Lane', "Address 3" = 'Northam', "Address 4" = 'Westshire',
    "Address 5" = 'NR2 4BB', "Telephone No" = '01632 960002', HQ = 0, BILLING_OFFICE = -1, VEHICLE_SUPPLY = -1,
    MOBILE_ENABLED = 0, REGION_PKEY = 'region-north', EMAIL_ADDRESS = 'northam@quorvel-hire.example',
    Default_Tar_Rate = 'STANDARD', DEFAULT_WEB_RATE = 'WEEKEND', "DeptCode" = 2,
    KTN_LOCATION_UUID = 'b7c61f4e-2a59-4d0e-8f1a-5e6c7d8e9f02', KTN_STATUS = 1 WHERE "Site ID" = 'NTH' AND "Address 1" IS NULL;
UPDATE "Site Details" SET "Address 1" = '3 Quay Street', "Address 2" = 'Harbourside', "Address 3" = 'Southby',
    "Address 4" = 'Eastshire', "Address 5" = 'SB3 7CC', "Telephone No" = '01632 960003', HQ = 0, BILLING_OFFICE = 0,
    VEHICLE_SUPPLY = -1, MOBILE_ENABLED = 0, REGION_PKEY = 'region-south', EMAIL_ADDRESS = 'southby@quorvel-hire.example',
    Default_Tar_Rate = 'STANDARD', DEFAULT_WEB_RATE = 'STANDARD', "DeptCode" = 3,
    KTN_LOCATION_UUID = 'b7c61f4e-2a59-4d0e-8f1a-5e6c7d8e9f03', KTN_STATUS = 0 WHERE "Site ID" = 'STH' AND "Address 1" IS NULL;
UPDATE "Site Details" SET HQ = 0, BILLING_OFFICE = 0, VEHICLE_SUPPLY = 0, MOBILE_ENABLED = 0 WHERE "Site ID" IN ('WEB', 'OLD') AND BILLING_OFFICE IS NULL;
