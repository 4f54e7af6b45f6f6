-- The clients: the "Client" row of every private client, company client and additional
-- driver, with the rows that hang off it (convictions, drivers of bookings, the standing driver
-- list, the account and account types, insurance details, bad-risk records per licence number,
-- web log-ins and occupations).
CREATE TABLE IF NOT EXISTS "Client" (
    "Client No"                    VARCHAR(10) NOT NULL PRIMARY KEY,
    UPDATEDAT                      DATETIME,
    UPDATEDSITEID                  VARCHAR(2),
    "Client Type"                  VARCHAR(1),
    "Account No"                   VARCHAR(9),
    "Tariff Rate"                  VARCHAR(60),
    "NoVATClient"                  SMALLINT,
    "account_ref"                  VARCHAR(8),
    "Name"                         VARCHAR(75),
    "Source Abrev"                 VARCHAR(10),
    "Source Site"                  VARCHAR(2),
    "Name2"                        VARCHAR(40),
    "Title"                        VARCHAR(4),
    "Sex"                          VARCHAR(7),
    DOB                            DATETIME,
    "Licence No"                   VARCHAR(30),
    "Issued By"                    VARCHAR(8),
    "IssueNo"                      VARCHAR(5),
    "Date of Test"                 DATETIME,
    "Expiry Date"                  DATETIME,
    "Held Years"                   INTEGER,
    "Validity Groups"              VARCHAR(20),
    "Contact Address1"             VARCHAR(255),
    "Contact Address2"             VARCHAR(255),
    "Contact Town"                 VARCHAR(255),
    "Contact County"               VARCHAR(255),
    "Contact Post Code"            VARCHAR(255),
    "Contact Telephone No"         VARCHAR(31),
    "Contact Ext No"               VARCHAR(5),
    "Contact Name"                 VARCHAR(30),
    "Contact Fax No"               VARCHAR(15),
    "Contact Mobile No"            VARCHAR(15),
    "Temporary Contact"            SMALLINT,
    "Address 1"                    VARCHAR(255),
    "Address 2"                    VARCHAR(255),
    "Town"                         VARCHAR(255),
    "County"                       VARCHAR(255),
    "Post Code"                    VARCHAR(255),
    "Telephone No"                 VARCHAR(31),
    "Ext No"                       VARCHAR(5),
    "Fax No"                       VARCHAR(15),
    "Occupation"                   VARCHAR(30),
    "Card Type"                    VARCHAR(10),
    "CCName"                       VARCHAR(30),
    "Card No"                      VARCHAR(20),
    "CCExpiry Date"                VARCHAR(8),
    "CCIssue No"                   VARCHAR(3),
    "Mandatory"                    SMALLINT,
    "Zero Authorised Drivers"      SMALLINT,
    "ID2 Not Mandatory"            SMALLINT,
    "Mug Shot"                     BLOB,
    "VOR Type"                     SMALLINT,
    "DefField_Text_1"              VARCHAR(50),
    "DefField_Text_2"              VARCHAR(50),
    "DefField_Text_3"              VARCHAR(50),
    "DefField_Text_4"              VARCHAR(50),
    "DefField_Text_5"              VARCHAR(50),
    "DefField_Text_6"              VARCHAR(50),
    "DefField_Text_7"              VARCHAR(50),
    "DefField_Text_8"              VARCHAR(50),
    "DefField_Text_9"              VARCHAR(50),
    "DefField_Text_10"             VARCHAR(50),
    "DefField_Text_11"             VARCHAR(50),
    "DefField_Text_12"             VARCHAR(50),
    "DefField_Text_13"             VARCHAR(100),
    "DefField_Text_14"             VARCHAR(100),
    "DefField_Text_15"             VARCHAR(100),
    "Need_CRES"                    SMALLINT,
    "ClientStatus"                 SMALLINT,
    "Employer Name"                VARCHAR(75),
    "Employer Contact"             VARCHAR(30),
    "Employer Address1"            VARCHAR(255),
    "Employer Address2"            VARCHAR(255),
    "Employer Town"                VARCHAR(255),
    "Employer County"              VARCHAR(255),
    "Employer Post Code"           VARCHAR(255),
    "Employer Telephone No"        VARCHAR(31),
    "Employer Ext No"              VARCHAR(5),
    "Employer Fax No"              VARCHAR(15),
    "Address_ID"                   VARCHAR(15),
    "InvoiceInAdvance"             SMALLINT,
    "Occupation_ID"                VARCHAR(10),
    "O_Licence"                    VARCHAR(10),
    "OL_Internal_ReviewDate"       DATETIME,
    "OL_TrafficOffice_ReviewDate"  DATETIME,
    "OL_Exempt"                    SMALLINT,
    "PBByBKProportion"             SMALLINT,
    "BVRLARiscDate"                VARCHAR(20),
    "BVRLARiscMSG"                 VARCHAR(10),
    "WeekEndsAsGradceDays"         SMALLINT,
    "EMail"                        VARCHAR(50),
    "OccupationID"                 SMALLINT,
    "LicenceType"                  SMALLINT,
    RETAIL_CLIENT                  SMALLINT,
    PRINT_CHARGES                  SMALLINT,
    NATIONALITY                    VARCHAR(40),
    CONTACT_COUNTRY                VARCHAR(40),
    ORDER_REF_MANDATORY            INTEGER,
    DEFAULT_COI                    INTEGER,
    PASSWORD                       VARCHAR(32),
    USERNAME                       VARCHAR(100),
    GRACE_MINUTES                  INTEGER,
    EMPLOYMENT_STATUS              SMALLINT,
    CONSOLIDATED_INVOICING_ENABLED SMALLINT,
    SPLIT_BILLING_ALLOWED          SMALLINT,
    OCCUPATION_REQUIRED            SMALLINT,
    DEFAULT_TO_SPLIT_BILLING       SMALLINT,
    CLIENT_DISCOUNT_PERCENT        DECIMAL(10,4),
    BLDD_UPDATEDAT                 DATETIME,
    CREATED_AT                     DATETIME,
    CORPORATE_DATA_CONFIG_ID       VARCHAR(38),
    KTN_CLIENT_PKEY                VARCHAR(38),
    INSURANCE_OCCUPATION_PKEY      VARCHAR(38),
    KTN_TARIFF_RATE                VARCHAR(38),
    REFERRER_ID                    VARCHAR(50),
    NATIONAL_INSURANCE_NO          VARCHAR(20),
    LICENCE_CHECKED_BY             VARCHAR(38),
    LICENCE_CHECKED_DT             DATETIME,
    EXTERNAL_REF                   VARCHAR(20)
);
CREATE INDEX IF NOT EXISTS client_account_no ON "Client" ("Account No");
CREATE INDEX IF NOT EXISTS client_licence_no ON "Client" ("Licence No");

CREATE TABLE IF NOT EXISTS "Client Conviction Code" (
    "Conviction No"  VARCHAR(10) NOT NULL PRIMARY KEY,
    UPDATEDAT        DATETIME,
    UPDATEDSITEID    VARCHAR(2),
    "Client No"      VARCHAR(10),
    "Date"           VARCHAR(10),
    "Code"           VARCHAR(38),
    "Fine"           VARCHAR(8),
    "Points"         VARCHAR(2),
    CONVICTION_DATE  DATE,
    BAN              SMALLINT
);
CREATE INDEX IF NOT EXISTS client_conviction_client ON "Client Conviction Code" ("Client No");

-- A driver of a booking other than the hirer; "Client No" stays empty until a driver is assigned.
CREATE TABLE IF NOT EXISTS "Additional Driver" (
    "AddDrv No"              VARCHAR(10) NOT NULL PRIMARY KEY,
    UPDATEDAT                DATETIME,
    UPDATEDSITEID            VARCHAR(2),
    "Booking No"             VARCHAR(10),
    "Client No"              VARCHAR(10),
    "FullDetsRequired"       SMALLINT NOT NULL DEFAULT -1,
    "Proposals Declined"     VARCHAR(1),
    "Accidents/Claims"       VARCHAR(1),
    "Previous Convictions"   VARCHAR(1),
    "Physical/Mental Defects" VARCHAR(1),
    "Question 5"             VARCHAR(1),
    "Question 6"             VARCHAR(1),
    "PrimaryDriver"          SMALLINT,
    "MedicalConditionID"     VARCHAR(6)
);
CREATE INDEX IF NOT EXISTS additional_driver_booking ON "Additional Driver" ("Booking No");
-- A driver once per booking; rows not yet given a driver do not count.
CREATE UNIQUE INDEX IF NOT EXISTS additional_driver_once ON "Additional Driver" ("Booking No", "Client No") WHERE "Client No" <> '';

-- A client's standing list of drivers, put on its new bookings when default.
CREATE TABLE IF NOT EXISTS CLIENT_ADDITIONAL_DRIVERS (
    CLIENT_ADDITIONAL_DRIVERS_ID VARCHAR(38) NOT NULL PRIMARY KEY,
    CLIENT_ID                    VARCHAR(10) NOT NULL,
    ADD_DRIVER_CLIENT_ID         VARCHAR(10) NOT NULL,
    DEFAULT_DRIVER               SMALLINT,
    PRIMARY_DRIVER               SMALLINT
);
CREATE INDEX IF NOT EXISTS client_additional_drivers_client ON CLIENT_ADDITIONAL_DRIVERS (CLIENT_ID);

CREATE TABLE IF NOT EXISTS ACCOUNTTYPE (
    ACCOUNTTYPE     VARCHAR(10) NOT NULL PRIMARY KEY,
    UPDATEDAT       DATETIME,
    ACCOUNTTYPEDESC VARCHAR(25),
    CAT1            VARCHAR(25),
    CAT2            VARCHAR(25),
    DESCRIPTION     VARCHAR(250)
);

-- The credit account of a client, one per client; the three totals are kept by the server.
CREATE TABLE IF NOT EXISTS "Account" (
    "Client No"                  VARCHAR(10) NOT NULL PRIMARY KEY,
    UPDATEDAT                    DATETIME,
    UPDATEDSITEID                VARCHAR(2),
    CREATEDAT                    DATETIME,
    CREATEDSITEID                VARCHAR(2),
    "Account No"                 VARCHAR(9),
    "Balance"                    CURRENCY,
    "Credit Limit"               CURRENCY,
    "Terms"                      VARCHAR(255),
    "On Hold"                    SMALLINT,
    "Dial HQ"                    SMALLINT,
    "CreationDate"               DATETIME,
    "CreationTime"               DATETIME,
    ACCOUNTTYPE                  VARCHAR(10),
    "RetailClient"               INTEGER,
    ENFORCE_CREDIT_CHECK         SMALLINT,
    BOOKED_TOTAL                 CURRENCY,
    ON_HIRE_TOTAL                CURRENCY,
    INVOICED_NOT_POSTED          CURRENCY,
    ALWAYS_APPLY_FOR_EP          SMALLINT,
    CONTACT_NAME                 VARCHAR(20),
    EMAIL_ADDRESS                VARCHAR(250),
    CC_EMAIL_ADDRESS             VARCHAR(250),
    "CONSOLIDATED_INVOICE_Account" SMALLINT NOT NULL DEFAULT 0,
    CONSOLIDATE_INVOICE          SMALLINT NOT NULL DEFAULT 0,
    CREATED_DT                   DATETIME,
    PRINT_CHARGES                SMALLINT
);
CREATE INDEX IF NOT EXISTS account_account_no ON "Account" ("Account No");

-- The columns from "Insurance Company" to "CoverNoteRequired" match "Booking Insurance", to
-- which a booking copies them.
CREATE TABLE IF NOT EXISTS "Client Insurance" (
    "Client No"            VARCHAR(10) NOT NULL PRIMARY KEY,
    UPDATEDAT              DATETIME,
    UPDATEDSITEID          VARCHAR(20),
    "Insurance Company"    VARCHAR(50),
    "Contact Name"         VARCHAR(30),
    "Contact Telephone No" VARCHAR(15),
    "Contact Ext No"       VARCHAR(5),
    "Contact Fax No"       VARCHAR(15),
    "Policy No"            VARCHAR(30),
    "Starting Date"        DATETIME,
    "Starting Time"        VARCHAR(5),
    "Ending Date"          DATETIME,
    "Ending Time"          VARCHAR(5),
    "Notes"                VARCHAR(255),
    "Broker"               VARCHAR(50),
    "BrokerName"           VARCHAR(30),
    "BrokerTelephoneNo"    VARCHAR(15),
    "BrokerExtNo"          VARCHAR(5),
    "BrokerFaxNo"          VARCHAR(15),
    "CoverNoteRequired"    SMALLINT,
    POLICY_EXCESS          CURRENCY,
    "Policy Expiry"        DATETIME
);
INSERT INTO "Client Insurance" ("Client No", UPDATEDAT, "Insurance Company", "Contact Name", "Contact Telephone No", "Policy No", "Starting Date", "Starting Time", "Ending Date", "Ending Time", "Broker", "BrokerName", "BrokerTelephoneNo", "CoverNoteRequired", POLICY_EXCESS, "Notes")
    VALUES ('#C1002', 45658, 'Fleetguard Mutual', 'Ruth Okafor', '0161 496 0555', 'FGM-204-7781', 45658, '09:00', 46022, '17:30', 'Pennine Brokers', 'Ian Marsh', '0113 496 0123', -1, 250, 'Own fleet policy; cover note per hire.') ON CONFLICT ("Client No") DO NOTHING;

-- A bad-risk record, kept per driving-licence number.
CREATE TABLE IF NOT EXISTS "Bad Risk" (
    "Licence No"  VARCHAR(30) NOT NULL PRIMARY KEY,
    UPDATEDAT     DATETIME,
    UPDATEDSITEID VARCHAR(2),
    "Surname"     VARCHAR(30),
    "Forenames"   VARCHAR(30),
    "Title"       VARCHAR(4),
    "Sex"         VARCHAR(7),
    DOB           VARCHAR(10),
    "Reason"      TEXT
);

-- A client's log-ins to the online booking pages; ROLES are role names separated by ";".
CREATE TABLE IF NOT EXISTS WEB_USER (
    WEB_USER_ID     VARCHAR(38) NOT NULL PRIMARY KEY,
    USERNAME        VARCHAR(100) NOT NULL,
    PASSWORD        VARCHAR(100),
    ALLOW_ACCESS    SMALLINT,
    ROLES           VARCHAR(250),
    RELATED_ITEM_ID VARCHAR(38)
);
CREATE INDEX IF NOT EXISTS web_user_related_item ON WEB_USER (RELATED_ITEM_ID);
CREATE UNIQUE INDEX IF NOT EXISTS web_user_name ON WEB_USER (USERNAME);

CREATE TABLE IF NOT EXISTS "Occupation" (
    OCCUPATION_ID SMALLINT NOT NULL PRIMARY KEY,
    "Occupation"  VARCHAR(30) NOT NULL
);

INSERT INTO "Occupation" (OCCUPATION_ID, "Occupation") VALUES (1, 'Accountant') ON CONFLICT (OCCUPATION_ID) DO NOTHING;
INSERT INTO "Occupation" (OCCUPATION_ID, "Occupation") VALUES (2, 'Engineer') ON CONFLICT (OCCUPATION_ID) DO NOTHING;
INSERT INTO "Occupation" (OCCUPATION_ID, "Occupation") VALUES (3, 'Teacher') ON CONFLICT (OCCUPATION_ID) DO NOTHING;
INSERT INTO "Occupation" (OCCUPATION_ID, "Occupation") VALUES (4, 'Retired') ON CONFLICT (OCCUPATION_ID) DO NOTHING;

INSERT INTO ACCOUNTTYPE (ACCOUNTTYPE, ACCOUNTTYPEDESC, CAT1, CAT2, DESCRIPTION) VALUES ('#AT1', 'Trade', 'Business', 'Monthly', 'Trade customers invoiced monthly') ON CONFLICT (ACCOUNTTYPE) DO NOTHING;
INSERT INTO ACCOUNTTYPE (ACCOUNTTYPE, ACCOUNTTYPEDESC, CAT1, CAT2, DESCRIPTION) VALUES ('#AT2', 'Insurance', 'Replacement', 'Weekly', 'Insurance replacement hires') ON CONFLICT (ACCOUNTTYPE) DO NOTHING;

-- Demonstration clients: a private hirer with a conviction, a company on account, and two
-- drivers on the company's standing list.
INSERT INTO "Client" ("Client No", "Client Type", "Name", "Name2", "Title", "Sex", DOB, "Licence No", "Issued By", "Date of Test", "Expiry Date", "Held Years", "Validity Groups",
    "Contact Address1", "Contact Town", "Contact Post Code", "Contact Telephone No", "Contact Mobile No", "Address 1", "Town", "Post Code", "Occupation", "OccupationID", "LicenceType", "EMail", "Source Abrev",
    "NoVATClient", "Temporary Contact", "Mandatory", "Zero Authorised Drivers", "ID2 Not Mandatory", "VOR Type", "Need_CRES", "ClientStatus", "InvoiceInAdvance", "OL_Exempt", "PBByBKProportion", "WeekEndsAsGradceDays", RETAIL_CLIENT, ORDER_REF_MANDATORY, DEFAULT_COI, EMPLOYMENT_STATUS, CONSOLIDATED_INVOICING_ENABLED)
    VALUES ('#C1001', 'P', 'PARKER', 'ANNA', 'MRS', 'FEMALE', 31120, 'PARKE853145A99XY', 'DVLA', 38504, 56686, 20, 'B', '12 Mill Lane', 'Northam', 'NM1 2AB', '01234 567890', '07700 900123',
    '12 Mill Lane', 'Northam', 'NM1 2AB', 'Teacher', 3, 1, 'anna.parker@example.org', 'src-1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0) ON CONFLICT ("Client No") DO NOTHING;
INSERT INTO "Client" ("Client No", "Client Type", "Name", "Account No", "Contact Name", "Contact Address1", "Contact Town", "Contact Post Code", "Contact Telephone No", "Employer Address1", "Employer Town", "Employer Post Code", "Employer Telephone No", "EMail", "Source Abrev",
    "NoVATClient", "Temporary Contact", "Mandatory", "Zero Authorised Drivers", "ID2 Not Mandatory", "VOR Type", "Need_CRES", "ClientStatus", "InvoiceInAdvance", "OL_Exempt", "PBByBKProportion", "WeekEndsAsGradceDays", RETAIL_CLIENT, ORDER_REF_MANDATORY, DEFAULT_COI, CONSOLIDATED_INVOICING_ENABLED)
    VALUES ('#C1002', 'C', 'NORTHAM LOGISTICS LTD', '#C1002', 'Sam Hollis', 'Unit 4 Dock Road', 'Northam', 'NM3 9ZZ', '01234 111222', 'Unit 4 Dock Road', 'Northam', 'NM3 9ZZ', '01234 111222', 'accounts@northam-logistics.example', 'src-2',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, 0, -1) ON CONFLICT ("Client No") DO NOTHING;
INSERT INTO "Client" ("Client No", "Client Type", "Name", "Name2", "Title", "Sex", DOB, "Licence No", "Issued By", "Date of Test", "Expiry Date", "Held Years", "Validity Groups",
    "Contact Address1", "Contact Town", "Contact Post Code", "Contact Telephone No", "Address 1", "Town", "Post Code", "Occupation", "OccupationID", "LicenceType", "Source Abrev",
    "NoVATClient", "Temporary Contact", "Mandatory", "Zero Authorised Drivers", "ID2 Not Mandatory", "VOR Type", "Need_CRES", "ClientStatus", "InvoiceInAdvance", "OL_Exempt", "PBByBKProportion", "WeekEndsAsGradceDays", RETAIL_CLIENT, ORDER_REF_MANDATORY, DEFAULT_COI, EMPLOYMENT_STATUS, CONSOLIDATED_INVOICING_ENABLED)
    VALUES ('#C1003', 'P', 'HOLLIS', 'SAM', 'MR', 'MALE', 33076, 'HOLLI907220S99AB', 'DVLA', 40299, 58643, 15, 'B C1', '4 Station Road', 'Northam', 'NM2 4CD', '01234 333444', '4 Station Road', 'Northam', 'NM2 4CD', 'Engineer', 2, 1, 'src-2',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0) ON CONFLICT ("Client No") DO NOTHING;
INSERT INTO "Client" ("Client No", "Client Type", "Name", "Name2", "Title", "Sex", DOB, "Licence No", "Issued By", "Date of Test", "Expiry Date", "Held Years", "Validity Groups",
    "Contact Address1", "Contact Town", "Contact Post Code", "Contact Telephone No", "Address 1", "Town", "Post Code", "Occupation", "OccupationID", "LicenceType", "Source Abrev",
    "NoVATClient", "Temporary Contact", "Mandatory", "Zero Authorised Drivers", "ID2 Not Mandatory", "VOR Type", "Need_CRES", "ClientStatus", "InvoiceInAdvance", "OL_Exempt", "PBByBKProportion", "WeekEndsAsGradceDays", RETAIL_CLIENT, ORDER_REF_MANDATORY, DEFAULT_COI, EMPLOYMENT_STATUS, CONSOLIDATED_INVOICING_ENABLED)
    VALUES ('#C1004', 'P', 'OKAFOR', 'DAVID', 'MR', 'MALE', 28796, 'OKAFO711028D99CE', 'DVLA', 36620, 54363, 26, 'B', '9 Church Street', 'Northam', 'NM1 7EF', '01234 555666', '9 Church Street', 'Northam', 'NM1 7EF', 'Accountant', 1, 1, 'src-1',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0) ON CONFLICT ("Client No") DO NOTHING;

INSERT INTO "Client Conviction Code" ("Conviction No", "Client No", "Date", "Code", "Fine", "Points", CONVICTION_DATE, BAN)
    VALUES ('#CV1001', '#C1001', '12/05/2022', 'cc-sp30', '100', '3', 44693, 0) ON CONFLICT ("Conviction No") DO NOTHING;

INSERT INTO "Account" ("Client No", "Account No", "Balance", "Credit Limit", "Terms", "On Hold", "Dial HQ", "CreationDate", "CreationTime", ACCOUNTTYPE, "RetailClient", ENFORCE_CREDIT_CHECK,
    BOOKED_TOTAL, ON_HIRE_TOTAL, INVOICED_NOT_POSTED, ALWAYS_APPLY_FOR_EP, CONTACT_NAME, EMAIL_ADDRESS, "CONSOLIDATED_INVOICE_Account", CONSOLIDATE_INVOICE, PRINT_CHARGES)
    VALUES ('#C1002', '#C1002', 0, 5000, '30 days', 0, 0, 45658, 0.4166666667, '#AT1', -1, -1, 0, 0, 0, 0, 'Sam Hollis', 'accounts@northam-logistics.example', 0, 0, 5) ON CONFLICT ("Client No") DO NOTHING;

INSERT INTO CLIENT_ADDITIONAL_DRIVERS (CLIENT_ADDITIONAL_DRIVERS_ID, CLIENT_ID, ADD_DRIVER_CLIENT_ID, DEFAULT_DRIVER, PRIMARY_DRIVER)
    VALUES ('6b1f2c9e-0d6a-4a57-9c11-2f4b7c1e0a01', '#C1002', '#C1003', -1, -1) ON CONFLICT (CLIENT_ADDITIONAL_DRIVERS_ID) DO NOTHING;
INSERT INTO CLIENT_ADDITIONAL_DRIVERS (CLIENT_ADDITIONAL_DRIVERS_ID, CLIENT_ID, ADD_DRIVER_CLIENT_ID, DEFAULT_DRIVER, PRIMARY_DRIVER)
    VALUES ('6b1f2c9e-0d6a-4a57-9c11-2f4b7c1e0a02', '#C1002', '#C1004', 0, 0) ON CONFLICT (CLIENT_ADDITIONAL_DRIVERS_ID) DO NOTHING;

-- A client's motoring accidents and claims, asked with the insurance questions; the amounts are text as entered.
CREATE TABLE IF NOT EXISTS "Accident Claim" (
    "Accident Claim No"  VARCHAR(10) NOT NULL PRIMARY KEY,
    UPDATEDAT            DATETIME,
    UPDATEDSITEID        VARCHAR(2),
    "Client No"          VARCHAR(10),
    "Date"               VARCHAR(10),
    "Amount Own Damage"  VARCHAR(9),
    "Third Party Damage" VARCHAR(9),
    "Outstanding Claim"  VARCHAR(9)
);
CREATE INDEX IF NOT EXISTS accident_claim_client ON "Accident Claim" ("Client No");

-- The medical conditions a driver who declares a defect chooses from.
CREATE TABLE IF NOT EXISTS MEDICAL (
    ID        VARCHAR(2) NOT NULL PRIMARY KEY,
    CONDITION VARCHAR(49)
);
INSERT INTO MEDICAL (ID, CONDITION) VALUES ('1', 'DIABETES (INSULIN TREATED)') ON CONFLICT (ID) DO NOTHING;
INSERT INTO MEDICAL (ID, CONDITION) VALUES ('2', 'EPILEPSY') ON CONFLICT (ID) DO NOTHING;
INSERT INTO MEDICAL (ID, CONDITION) VALUES ('3', 'HEART CONDITION') ON CONFLICT (ID) DO NOTHING;
INSERT INTO MEDICAL (ID, CONDITION) VALUES ('4', 'SIGHT IN ONE EYE ONLY') ON CONFLICT (ID) DO NOTHING;
