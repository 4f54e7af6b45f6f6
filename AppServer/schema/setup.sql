-- The hire company's older settings: the columns of the one row of Setup.
CREATE TABLE IF NOT EXISTS Setup (
    PKey                        INTEGER NOT NULL PRIMARY KEY,
    COMPANY_NAME                VARCHAR(100),
    CREDIT_LIMIT_ERROR          VARCHAR(200),
    CREDIT_LIMIT_WARNING        VARCHAR(200),
    ALLOW_ALL_ALLOC_CHART       BOOLEAN,
    "Next Rental No"            INTEGER,
    "Cli_DefField_Title_1"      VARCHAR(50),
    "Cli_DefField_Title_2"      VARCHAR(50),
    "Cli_DefField_Title_3"      VARCHAR(50),
    "Cli_DefField_Title_4"      VARCHAR(50),
    "Cli_DefField_Title_5"      VARCHAR(50),
    "Cli_DefField_Title_6"      VARCHAR(50),
    "Cli_DefField_Title_7"      VARCHAR(50),
    "Cli_DefField_Title_8"      VARCHAR(50),
    "Cli_DefField_Title_9"      VARCHAR(50),
    "Cli_DefField_Title_10"     VARCHAR(50),
    "Cli_DefField_Title_11"     VARCHAR(50),
    "Cli_DefField_Title_12"     VARCHAR(50),
    "Cli_DefField_Title_13"     VARCHAR(50),
    "Cli_DefField_Title_14"     VARCHAR(50),
    "Cli_DefField_Title_15"     VARCHAR(50),
    "DefField_Title_1"          VARCHAR(50),
    "DefField_Title_2"          VARCHAR(50),
    "DefField_Title_3"          VARCHAR(50),
    "DefField_Title_4"          VARCHAR(50),
    "DefField_Title_5"          VARCHAR(50),
    "DefField_Title_6"          VARCHAR(50),
    "DefField_Title_7"          VARCHAR(50),
    "DefField_Title_8"          VARCHAR(50),
    "DefField_Title_9"          VARCHAR(50),
    "DefField_Title_10"         VARCHAR(50),
    "DefField_Title_11"         VARCHAR(50),
    "DefField_Title_12"         VARCHAR(50),
    "DefField_Title_13"         VARCHAR(50),
    "DefField_Title_14"         VARCHAR(50),
    "DefField_Title_15"         VARCHAR(50),
    "DefField_Title_16"         VARCHAR(50),
    "DefField_Title_17"         VARCHAR(50),
    "DefField_Title_18"         VARCHAR(50),
    "DefField_Title_19"         VARCHAR(50),
    "DefField_Title_20"         VARCHAR(50),
    "Default AM"                VARCHAR(8),
    "Default PM"                VARCHAR(8),
    finish_outstanding_balance  BOOLEAN,
    "SundInvManualInvNo"        BOOLEAN,
    "NoOutstandingCCBalances"   BOOLEAN,
    SALES_INV_INV_TYPE          VARCHAR(20),
    "SundInvInvType"            VARCHAR(20),
    "PBInvType"                 VARCHAR(20),
    "Unleaded_Pence_Per_Litre"  CURRENCY,
    "Diesel_Pence_Per_Litre"    CURRENCY,
    "Leaded_Pence_Per_Litre"    CURRENCY,
    DISASSOCIATE_BOOKINGS       INTEGER,
    LOCK_REMOTE_MOVE_BOOKING    BOOLEAN,
    "Booking Question 5 Text"   VARCHAR(250),
    "Booking Question 6 Text"   VARCHAR(250),
    "Motoring Accidents Text"   VARCHAR(250),
    "Physical Mental Text"      VARCHAR(250),
    "Previous Convictions Text" VARCHAR(250),
    "Proposals Declined Text"   VARCHAR(250),
    DRIVER_REQUIREMENTS         TEXT,
    GRACE_MINUTES               INTEGER,
    DEFAULT_RIVAL_INSURANCE     BOOLEAN,
    RIVAL_INSURANCE_AVAILABLE   BOOLEAN,
    RIVAL_INSURANCE_INVISIBLE   BOOLEAN,
    VEHICLE_CHECKS_ENABLED      BOOLEAN
);

-- The demonstration company's row.
INSERT INTO Setup (PKey, COMPANY_NAME, CREDIT_LIMIT_ERROR, CREDIT_LIMIT_WARNING, ALLOW_ALL_ALLOC_CHART, "Next Rental No", "Cli_DefField_Title_1", "Cli_DefField_Title_2", "DefField_Title_1", "DefField_Title_2", "Default AM", "Default PM", finish_outstanding_balance, "SundInvManualInvNo", "NoOutstandingCCBalances", SALES_INV_INV_TYPE, "SundInvInvType", "PBInvType", "Unleaded_Pence_Per_Litre", "Diesel_Pence_Per_Litre", "Leaded_Pence_Per_Litre", DISASSOCIATE_BOOKINGS, LOCK_REMOTE_MOVE_BOOKING, "Booking Question 5 Text", "Booking Question 6 Text", "Motoring Accidents Text", "Physical Mental Text", "Previous Convictions Text", "Proposals Declined Text", DRIVER_REQUIREMENTS, GRACE_MINUTES, DEFAULT_RIVAL_INSURANCE, RIVAL_INSURANCE_AVAILABLE, RIVAL_INSURANCE_INVISIBLE, VEHICLE_CHECKS_ENABLED)
    VALUES (1, 'Demonstration Hire Ltd', '', '', -1, 0, 'Account Manager', 'Preferred Contact', 'Tracker Serial', 'Key Tag', '08:00', '18:00', 0, 0, 0, 'S', 'SUNDRY', 'PB', 145.9, 152.9, 0, 0, 0, 'Has the driver any other information the insurer should know?', 'Will the vehicle be used for hire or reward?', 'Has the driver had any motoring accidents or claims in the last 5 years?', 'Does the driver have any physical or mental conditions that affect driving?', 'Has the driver any motoring convictions in the last 5 years?', 'Has the driver ever had a proposal for insurance declined?', 'Drivers must be 21 or over and have held a full licence for 2 years.', 59, 0, 0, 0, -1)
    ON CONFLICT (PKey) DO NOTHING;
-- The demonstration Setup of earlier versions named the sales invoice series by a word, which
-- numbers nothing: it takes the invoice series' letter.
UPDATE Setup SET SALES_INV_INV_TYPE = 'S' WHERE SALES_INV_INV_TYPE = 'SALES';

-- The types a booking's notes are filed under.
CREATE TABLE IF NOT EXISTS BOOKINGNOTESTYPE (
    PKEY                        VARCHAR(20) NOT NULL PRIMARY KEY,
    NOTESTYPE                   VARCHAR(50)
);

INSERT INTO BOOKINGNOTESTYPE (PKEY, NOTESTYPE) VALUES ('bnt-1', 'Delivery instructions') ON CONFLICT (PKEY) DO NOTHING;
INSERT INTO BOOKINGNOTESTYPE (PKEY, NOTESTYPE) VALUES ('bnt-2', 'Customer request') ON CONFLICT (PKEY) DO NOTHING;
INSERT INTO BOOKINGNOTESTYPE (PKEY, NOTESTYPE) VALUES ('bnt-3', 'Damage reported') ON CONFLICT (PKEY) DO NOTHING;
