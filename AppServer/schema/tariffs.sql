-- Chargeable items (the rows of a tariff's price grid, of charge lines and invoice lines) and
-- their categories. Booleans are -1 true, 0 false.
CREATE TABLE IF NOT EXISTS DESCITEM (
    Item_Ref                VARCHAR(10) NOT NULL PRIMARY KEY,
    UPDATEDAT               DATETIME,
    UPDATEDSITEID           VARCHAR(2),
    Description             VARCHAR(100),
    Category                VARCHAR(5),
    Editable                SMALLINT NOT NULL DEFAULT 0,
    Charge_Category         VARCHAR(1),
    Upto_NoDays1            INTEGER,
    VAT_Rating2             CURRENCY,
    Use_For                 VARCHAR(1),
    Question                VARCHAR(50),
    BillAllToDate           SMALLINT NOT NULL DEFAULT 0,
    DEFAULT_TEMPLATE_ITEM   SMALLINT,
    FIXED_PRICE             CURRENCY,
    TAX_CODE                VARCHAR(10) NOT NULL DEFAULT 'T0',
    KTN_ITEM                SMALLINT NOT NULL DEFAULT 0,
    KTN_BY_GROUP            SMALLINT NOT NULL DEFAULT 0,
    KTN_DEFAULT_ITEM        SMALLINT NOT NULL DEFAULT 0,
    KTN_DISCOUNT_PERCENTAGE SMALLINT NOT NULL DEFAULT 0,
    INSPECTABLE_ITEM        SMALLINT
);

CREATE TABLE IF NOT EXISTS ITEMCAT (
    Category        VARCHAR(5) NOT NULL PRIMARY KEY,
    Description     VARCHAR(38),
    "RA Item Index" SMALLINT
);

-- Tariff templates: the items (grid rows) and periods (grid columns) of a family of tariffs.
-- Times are "hh:nn" text, Null for none; days are 1 Sunday .. 7 Saturday, Null for none.
CREATE TABLE IF NOT EXISTS TMPLHDR (
    TARIFF_TEMPLATE_PKEY       VARCHAR(38) NOT NULL PRIMARY KEY,
    Tmpl_Ref                   VARCHAR(50),
    Description                VARCHAR(50),
    SPECIFIC_PERIOD_PRIORITY   VARCHAR(50),
    EXACT_MATCH_FOR_EXTRA_DAYS SMALLINT,
    UPDATEDAT                  DATETIME,
    UPDATEDSITEID              VARCHAR(2)
);

CREATE TABLE IF NOT EXISTS TMPLITEM (
    Item_Row_Ref     VARCHAR(38) NOT NULL PRIMARY KEY,
    Tmpl_Ref         VARCHAR(38) NOT NULL,
    Item_Ref         VARCHAR(10),
    Default_Required SMALLINT,
    WEB_OPTIONAL     SMALLINT,
    MAX_ITEMS        INTEGER
);
CREATE INDEX IF NOT EXISTS tmplitem_template ON TMPLITEM (Tmpl_Ref);

CREATE TABLE IF NOT EXISTS TMPLPERD (
    Period_Rec_ID                VARCHAR(38) NOT NULL PRIMARY KEY,
    Tmpl_Ref                     VARCHAR(38) NOT NULL,
    Description                  VARCHAR(38),
    Unit_Type                    VARCHAR(1),
    Upto_No_Units                INTEGER,
    From_Day                     INTEGER,
    To_Day                       INTEGER,
    From_Time                    VARCHAR(5),
    FROM_TIME_END_OF_PERIOD      VARCHAR(5),
    To_Time                      VARCHAR(5),
    TO_TIME_END_OF_PERIOD        VARCHAR(5),
    CONVERTED_PERIOD_ID          VARCHAR(38),
    COPIED_FROM_TARIFF_PERIOD_ID VARCHAR(50)
);
CREATE INDEX IF NOT EXISTS tmplperd_template ON TMPLPERD (Tmpl_Ref);

-- Tariffs: one vehicle group under one rate code for a validity (Null is open), with one
-- price cell (a rate string) per template item and period.
CREATE TABLE IF NOT EXISTS TARIFF (
    Tariff_No           VARCHAR(38) NOT NULL PRIMARY KEY,
    Tmpl_Ref            VARCHAR(38),
    "Group"             VARCHAR(20),
    "Rate"              VARCHAR(10),
    Valid_From          DATETIME,
    Valid_Until         DATETIME,
    Minimum_Age         INTEGER,
    INS_XS_NOCDW        CURRENCY,
    INS_XS_WITHCDW      CURRENCY,
    EXCESS_MILEAGE_RATE VARCHAR(100),
    DEPENDENT_TARIFF_ID VARCHAR(38),
    COMBO_TARIFF        SMALLINT,
    PROMOTIONAL_TARIFF  SMALLINT,
    IS_SUPPLIER_TARIFF  SMALLINT,
    SUPPLIER_TARIFF_NO  VARCHAR(50),
    TARIFF_DISPLAY_NAME VARCHAR(200),
    TARIFF_ACTIVE       SMALLINT
);
CREATE INDEX IF NOT EXISTS tariff_rate_group ON TARIFF ("Rate", "Group");

CREATE TABLE IF NOT EXISTS TARCELL (
    Tarcell_ID    VARCHAR(38) NOT NULL PRIMARY KEY,
    Tariff_No     VARCHAR(38) NOT NULL,
    Item_Ref      VARCHAR(10),
    Period_Rec_ID VARCHAR(38),
    DOW           VARCHAR(10),
    Price1        VARCHAR(255)
);
CREATE INDEX IF NOT EXISTS tarcell_tariff ON TARCELL (Tariff_No);

-- A single row: the minimum age a new tariff starts with.
CREATE TABLE IF NOT EXISTS TARIFF_DEFAULTS (
    TARIFF_DEFAULTS_PKEY       VARCHAR(38) NOT NULL PRIMARY KEY,
    TARIFF_DEFAULT_MINIMUM_AGE INTEGER
);

INSERT INTO ITEMCAT (Category, Description, "RA Item Index") VALUES ('RENT', 'Rental', 1) ON CONFLICT (Category) DO NOTHING;
INSERT INTO ITEMCAT (Category, Description, "RA Item Index") VALUES ('INS', 'Insurance and waivers', 2) ON CONFLICT (Category) DO NOTHING;
INSERT INTO ITEMCAT (Category, Description, "RA Item Index") VALUES ('EXTRA', 'Extras', 3) ON CONFLICT (Category) DO NOTHING;
INSERT INTO ITEMCAT (Category, Description, "RA Item Index") VALUES ('SUND', 'Sundries', 4) ON CONFLICT (Category) DO NOTHING;

INSERT INTO DESCITEM (Item_Ref, Description, Category, Editable, Charge_Category, BillAllToDate, DEFAULT_TEMPLATE_ITEM, FIXED_PRICE, TAX_CODE, KTN_ITEM, KTN_BY_GROUP, KTN_DEFAULT_ITEM, KTN_DISCOUNT_PERCENTAGE, INSPECTABLE_ITEM)
    VALUES ('RENT', 'Vehicle rental', 'RENT', 0, 'A', 0, -1, 0, 'T1', -1, -1, -1, 0, 0) ON CONFLICT (Item_Ref) DO NOTHING;
INSERT INTO DESCITEM (Item_Ref, Description, Category, Editable, Charge_Category, BillAllToDate, DEFAULT_TEMPLATE_ITEM, FIXED_PRICE, TAX_CODE, KTN_ITEM, KTN_BY_GROUP, KTN_DEFAULT_ITEM, KTN_DISCOUNT_PERCENTAGE, INSPECTABLE_ITEM)
    VALUES ('RENTCINS', 'Rental with insurance', 'RENT', 0, 'A', 0, 0, 0, 'T1', 0, 0, 0, 0, 0) ON CONFLICT (Item_Ref) DO NOTHING;
INSERT INTO DESCITEM (Item_Ref, Description, Category, Editable, Charge_Category, BillAllToDate, DEFAULT_TEMPLATE_ITEM, FIXED_PRICE, TAX_CODE, KTN_ITEM, KTN_BY_GROUP, KTN_DEFAULT_ITEM, KTN_DISCOUNT_PERCENTAGE, INSPECTABLE_ITEM)
    VALUES ('RENTDISC', 'Rental discount', 'RENT', 0, 'A', 0, 0, 0, 'T1', 0, 0, 0, -1, 0) ON CONFLICT (Item_Ref) DO NOTHING;
INSERT INTO DESCITEM (Item_Ref, Description, Category, Editable, Charge_Category, BillAllToDate, DEFAULT_TEMPLATE_ITEM, FIXED_PRICE, TAX_CODE, KTN_ITEM, KTN_BY_GROUP, KTN_DEFAULT_ITEM, KTN_DISCOUNT_PERCENTAGE, INSPECTABLE_ITEM)
    VALUES ('VOUCHER', 'Voucher', 'RENT', 0, 'A', 0, 0, 0, 'T1', 0, 0, 0, 0, 0) ON CONFLICT (Item_Ref) DO NOTHING;
INSERT INTO DESCITEM (Item_Ref, Description, Category, Editable, Charge_Category, BillAllToDate, DEFAULT_TEMPLATE_ITEM, FIXED_PRICE, TAX_CODE, KTN_ITEM, KTN_BY_GROUP, KTN_DEFAULT_ITEM, KTN_DISCOUNT_PERCENTAGE, INSPECTABLE_ITEM)
    VALUES ('FUEL', 'Fuel', 'SUND', 0, 'A', 1, 0, 0, 'T1', 0, 0, 0, 0, 0) ON CONFLICT (Item_Ref) DO NOTHING;
INSERT INTO DESCITEM (Item_Ref, Description, Category, Editable, Charge_Category, BillAllToDate, DEFAULT_TEMPLATE_ITEM, FIXED_PRICE, TAX_CODE, KTN_ITEM, KTN_BY_GROUP, KTN_DEFAULT_ITEM, KTN_DISCOUNT_PERCENTAGE, INSPECTABLE_ITEM)
    VALUES ('ADDRV', 'Additional driver', 'EXTRA', 0, 'A', 0, -1, 0, 'T1', -1, 0, 0, 0, 0) ON CONFLICT (Item_Ref) DO NOTHING;
INSERT INTO DESCITEM (Item_Ref, Description, Category, Editable, Charge_Category, BillAllToDate, DEFAULT_TEMPLATE_ITEM, FIXED_PRICE, TAX_CODE, KTN_ITEM, KTN_BY_GROUP, KTN_DEFAULT_ITEM, KTN_DISCOUNT_PERCENTAGE, INSPECTABLE_ITEM)
    VALUES ('CDW', 'Collision damage waiver', 'INS', 0, 'A', 0, -1, 0, 'T1', -1, -1, 0, 0, 0) ON CONFLICT (Item_Ref) DO NOTHING;
INSERT INTO DESCITEM (Item_Ref, Description, Category, Editable, Charge_Category, BillAllToDate, DEFAULT_TEMPLATE_ITEM, FIXED_PRICE, TAX_CODE, KTN_ITEM, KTN_BY_GROUP, KTN_DEFAULT_ITEM, KTN_DISCOUNT_PERCENTAGE, INSPECTABLE_ITEM)
    VALUES ('VEHSALE', 'Vehicle sale', 'SUND', 0, 'A', 1, 0, 0, 'T1', 0, 0, 0, 0, 0) ON CONFLICT (Item_Ref) DO NOTHING;
INSERT INTO DESCITEM (Item_Ref, Description, Category, Editable, Charge_Category, BillAllToDate, DEFAULT_TEMPLATE_ITEM, FIXED_PRICE, TAX_CODE, KTN_ITEM, KTN_BY_GROUP, KTN_DEFAULT_ITEM, KTN_DISCOUNT_PERCENTAGE, INSPECTABLE_ITEM)
    VALUES ('ADMIN', 'Administration charge', 'SUND', 0, 'A', 1, 0, 25, 'T1', 0, 0, 0, 0, 0) ON CONFLICT (Item_Ref) DO NOTHING;
INSERT INTO DESCITEM (Item_Ref, Description, Category, Editable, Charge_Category, BillAllToDate, DEFAULT_TEMPLATE_ITEM, FIXED_PRICE, TAX_CODE, KTN_ITEM, KTN_BY_GROUP, KTN_DEFAULT_ITEM, KTN_DISCOUNT_PERCENTAGE, INSPECTABLE_ITEM)
    VALUES ('MLS', 'Excess mileage', 'SUND', 0, 'A', 1, 0, 0, 'T1', 0, 0, 0, 0, 0) ON CONFLICT (Item_Ref) DO NOTHING;
INSERT INTO DESCITEM (Item_Ref, Description, Category, Editable, Charge_Category, BillAllToDate, DEFAULT_TEMPLATE_ITEM, FIXED_PRICE, TAX_CODE, KTN_ITEM, KTN_BY_GROUP, KTN_DEFAULT_ITEM, KTN_DISCOUNT_PERCENTAGE, INSPECTABLE_ITEM)
    VALUES ('KTN_ADJ', 'Broker network adjustment', 'SUND', 0, 'A', 0, 0, 0, 'T1', 0, 0, 0, 0, 0) ON CONFLICT (Item_Ref) DO NOTHING;

-- The standard template: RENT, ADDRV and CDW rows; an hour band, two day bands, a month band,
-- a weekend window and extra days.
INSERT INTO TMPLHDR (TARIFF_TEMPLATE_PKEY, Tmpl_Ref, Description, SPECIFIC_PERIOD_PRIORITY, EXACT_MATCH_FOR_EXTRA_DAYS)
    VALUES ('5d1a0c2e-7b3f-4e8a-9c10-000000000001', 'STANDARD', 'Standard car hire', 'Day/Time,Time,Day', 0) ON CONFLICT (TARIFF_TEMPLATE_PKEY) DO NOTHING;
INSERT INTO TMPLITEM (Item_Row_Ref, Tmpl_Ref, Item_Ref, Default_Required, WEB_OPTIONAL, MAX_ITEMS)
    VALUES ('5d1a0c2e-7b3f-4e8a-9c10-000000000101', '5d1a0c2e-7b3f-4e8a-9c10-000000000001', 'RENT', -1, 0, 0) ON CONFLICT (Item_Row_Ref) DO NOTHING;
INSERT INTO TMPLITEM (Item_Row_Ref, Tmpl_Ref, Item_Ref, Default_Required, WEB_OPTIONAL, MAX_ITEMS)
    VALUES ('5d1a0c2e-7b3f-4e8a-9c10-000000000102', '5d1a0c2e-7b3f-4e8a-9c10-000000000001', 'ADDRV', -1, -1, 3) ON CONFLICT (Item_Row_Ref) DO NOTHING;
INSERT INTO TMPLITEM (Item_Row_Ref, Tmpl_Ref, Item_Ref, Default_Required, WEB_OPTIONAL, MAX_ITEMS)
    VALUES ('5d1a0c2e-7b3f-4e8a-9c10-000000000103', '5d1a0c2e-7b3f-4e8a-9c10-000000000001', 'CDW', -1, -1, 1) ON CONFLICT (Item_Row_Ref) DO NOTHING;
INSERT INTO TMPLPERD (Period_Rec_ID, Tmpl_Ref, Description, Unit_Type, Upto_No_Units)
    VALUES ('5d1a0c2e-7b3f-4e8a-9c10-000000000201', '5d1a0c2e-7b3f-4e8a-9c10-000000000001', 'Up to 4 hours', 'B', 4) ON CONFLICT (Period_Rec_ID) DO NOTHING;
INSERT INTO TMPLPERD (Period_Rec_ID, Tmpl_Ref, Description, Unit_Type, Upto_No_Units)
    VALUES ('5d1a0c2e-7b3f-4e8a-9c10-000000000202', '5d1a0c2e-7b3f-4e8a-9c10-000000000001', '1-6 days', 'C', 6) ON CONFLICT (Period_Rec_ID) DO NOTHING;
INSERT INTO TMPLPERD (Period_Rec_ID, Tmpl_Ref, Description, Unit_Type, Upto_No_Units)
    VALUES ('5d1a0c2e-7b3f-4e8a-9c10-000000000203', '5d1a0c2e-7b3f-4e8a-9c10-000000000001', '7-27 days', 'C', 27) ON CONFLICT (Period_Rec_ID) DO NOTHING;
INSERT INTO TMPLPERD (Period_Rec_ID, Tmpl_Ref, Description, Unit_Type, Upto_No_Units)
    VALUES ('5d1a0c2e-7b3f-4e8a-9c10-000000000204', '5d1a0c2e-7b3f-4e8a-9c10-000000000001', 'Monthly', 'M', 12) ON CONFLICT (Period_Rec_ID) DO NOTHING;
INSERT INTO TMPLPERD (Period_Rec_ID, Tmpl_Ref, Description, Unit_Type, From_Day, To_Day, From_Time, FROM_TIME_END_OF_PERIOD, To_Time, TO_TIME_END_OF_PERIOD)
    VALUES ('5d1a0c2e-7b3f-4e8a-9c10-000000000205', '5d1a0c2e-7b3f-4e8a-9c10-000000000001', 'Weekend', 'D', 6, 2, '12:00', '23:59', '00:00', '09:00') ON CONFLICT (Period_Rec_ID) DO NOTHING;
INSERT INTO TMPLPERD (Period_Rec_ID, Tmpl_Ref, Description, Unit_Type)
    VALUES ('5d1a0c2e-7b3f-4e8a-9c10-000000000206', '5d1a0c2e-7b3f-4e8a-9c10-000000000001', 'Extra days', 'X') ON CONFLICT (Period_Rec_ID) DO NOTHING;

-- STD (the default rate) for every group; the older STANDARD and WEEKEND rates stay.
INSERT INTO TARIFF (Tariff_No, Tmpl_Ref, "Group", "Rate", Minimum_Age, INS_XS_NOCDW, INS_XS_WITHCDW, EXCESS_MILEAGE_RATE, COMBO_TARIFF, PROMOTIONAL_TARIFF, IS_SUPPLIER_TARIFF, TARIFF_DISPLAY_NAME, TARIFF_ACTIVE)
    VALUES ('tf-std-a', '5d1a0c2e-7b3f-4e8a-9c10-000000000001', 'A', 'STD', 21, 750, 150, '0.15', 0, 0, 0, 'STANDARD, A, STD', -1) ON CONFLICT (Tariff_No) DO NOTHING;
INSERT INTO TARIFF (Tariff_No, Tmpl_Ref, "Group", "Rate", Minimum_Age, INS_XS_NOCDW, INS_XS_WITHCDW, EXCESS_MILEAGE_RATE, COMBO_TARIFF, PROMOTIONAL_TARIFF, IS_SUPPLIER_TARIFF, TARIFF_DISPLAY_NAME, TARIFF_ACTIVE)
    VALUES ('tf-std-c', '5d1a0c2e-7b3f-4e8a-9c10-000000000001', 'C', 'STD', 21, 900, 200, '0.18', 0, 0, 0, 'STANDARD, C, STD', -1) ON CONFLICT (Tariff_No) DO NOTHING;
INSERT INTO TARIFF (Tariff_No, Tmpl_Ref, "Group", "Rate", Minimum_Age, INS_XS_NOCDW, INS_XS_WITHCDW, EXCESS_MILEAGE_RATE, COMBO_TARIFF, PROMOTIONAL_TARIFF, IS_SUPPLIER_TARIFF, TARIFF_DISPLAY_NAME, TARIFF_ACTIVE)
    VALUES ('tf-std-lwb', '5d1a0c2e-7b3f-4e8a-9c10-000000000001', 'LWB', 'STD', 25, 1200, 300, '0.25', 0, 0, 0, 'STANDARD, LWB, STD', -1) ON CONFLICT (Tariff_No) DO NOTHING;
INSERT INTO TARIFF (Tariff_No, Tmpl_Ref, "Group", "Rate", Minimum_Age, INS_XS_NOCDW, INS_XS_WITHCDW, EXCESS_MILEAGE_RATE, COMBO_TARIFF, PROMOTIONAL_TARIFF, IS_SUPPLIER_TARIFF, TARIFF_DISPLAY_NAME, TARIFF_ACTIVE)
    VALUES ('tf-std-x', '5d1a0c2e-7b3f-4e8a-9c10-000000000001', 'X', 'STD', 21, 750, 150, '0.15', 0, 0, 0, 'STANDARD, X, STD', -1) ON CONFLICT (Tariff_No) DO NOTHING;
INSERT INTO TARIFF (Tariff_No, Tmpl_Ref, "Group", "Rate", Minimum_Age, TARIFF_DISPLAY_NAME, TARIFF_ACTIVE)
    VALUES ('tf-1', '5d1a0c2e-7b3f-4e8a-9c10-000000000001', 'A', 'STANDARD', 21, 'STANDARD, A, STANDARD', -1) ON CONFLICT (Tariff_No) DO NOTHING;
INSERT INTO TARIFF (Tariff_No, Tmpl_Ref, "Group", "Rate", Minimum_Age, TARIFF_DISPLAY_NAME, TARIFF_ACTIVE)
    VALUES ('tf-2', '5d1a0c2e-7b3f-4e8a-9c10-000000000001', 'C', 'STANDARD', 21, 'STANDARD, C, STANDARD', -1) ON CONFLICT (Tariff_No) DO NOTHING;
INSERT INTO TARIFF (Tariff_No, Tmpl_Ref, "Group", "Rate", Minimum_Age, TARIFF_DISPLAY_NAME, TARIFF_ACTIVE)
    VALUES ('tf-3', '5d1a0c2e-7b3f-4e8a-9c10-000000000001', 'A', 'WEEKEND', 21, 'STANDARD, A, WEEKEND', -1) ON CONFLICT (Tariff_No) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-a-rent-0', 'tf-std-a', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000202', 'ALL', '45') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-a-rent-1', 'tf-std-a', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000203', 'ALL', '35') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-a-rent-2', 'tf-std-a', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000201', 'ALL', '6.00') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-a-rent-3', 'tf-std-a', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000204', 'ALL', '650') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-a-rent-4', 'tf-std-a', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000205', 'ALL', '80') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-a-rent-5', 'tf-std-a', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000206', 'ALL', '30') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-a-cdw', 'tf-std-a', 'CDW', '5d1a0c2e-7b3f-4e8a-9c10-000000000202', 'ALL', '12') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-a-addrv', 'tf-std-a', 'ADDRV', '5d1a0c2e-7b3f-4e8a-9c10-000000000202', 'ALL', '8') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-c-rent-0', 'tf-std-c', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000202', 'ALL', '55') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-c-rent-1', 'tf-std-c', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000203', 'ALL', '45') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-c-rent-2', 'tf-std-c', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000201', 'ALL', '8.00') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-c-rent-3', 'tf-std-c', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000204', 'ALL', '800') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-c-rent-4', 'tf-std-c', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000205', 'ALL', '100') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-c-rent-5', 'tf-std-c', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000206', 'ALL', '40') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-c-cdw', 'tf-std-c', 'CDW', '5d1a0c2e-7b3f-4e8a-9c10-000000000202', 'ALL', '12') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-c-addrv', 'tf-std-c', 'ADDRV', '5d1a0c2e-7b3f-4e8a-9c10-000000000202', 'ALL', '8') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-lwb-rent-0', 'tf-std-lwb', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000202', 'ALL', '70') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-lwb-rent-1', 'tf-std-lwb', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000203', 'ALL', '60') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-lwb-rent-2', 'tf-std-lwb', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000201', 'ALL', '10.00') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-lwb-rent-3', 'tf-std-lwb', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000204', 'ALL', '1100') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-lwb-rent-4', 'tf-std-lwb', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000205', 'ALL', '130') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-lwb-rent-5', 'tf-std-lwb', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000206', 'ALL', '55') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-lwb-cdw', 'tf-std-lwb', 'CDW', '5d1a0c2e-7b3f-4e8a-9c10-000000000202', 'ALL', '12') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-lwb-addrv', 'tf-std-lwb', 'ADDRV', '5d1a0c2e-7b3f-4e8a-9c10-000000000202', 'ALL', '8') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-x-rent-0', 'tf-std-x', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000202', 'ALL', '45') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-x-rent-1', 'tf-std-x', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000203', 'ALL', '35') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-x-rent-2', 'tf-std-x', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000201', 'ALL', '6.00') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-x-rent-3', 'tf-std-x', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000204', 'ALL', '650') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-x-rent-4', 'tf-std-x', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000205', 'ALL', '80') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-x-rent-5', 'tf-std-x', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000206', 'ALL', '30') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-x-cdw', 'tf-std-x', 'CDW', '5d1a0c2e-7b3f-4e8a-9c10-000000000202', 'ALL', '12') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-x-addrv', 'tf-std-x', 'ADDRV', '5d1a0c2e-7b3f-4e8a-9c10-000000000202', 'ALL', '8') ON CONFLICT (Tarcell_ID) DO NOTHING;

-- Grace-day configurations: named sets of hire days that are not charged, and the related
-- items (clients, "CLIENT" with the client number) they are assigned to.
CREATE TABLE IF NOT EXISTS GRACE_DAY_CONFIGURATION (
    GRACE_DAY_CONFIGURATION_ID     VARCHAR(38) NOT NULL PRIMARY KEY,
    GRACE_DAY_CONFIGURATION_NAME   VARCHAR(100),
    GRACE_DAY_CONFIG_DESCRIPTION   VARCHAR(500),
    GRACE_DAY_CONFIGURATION_TYPE   INTEGER,
    GRACE_DAY_CONFIGURATION_STRING VARCHAR(500)
);

CREATE TABLE IF NOT EXISTS GRACE_DAY_CONFIGURATION_ASSIGNMENT (
    GRACE_DAY_CONFIGURATION_ID VARCHAR(38) NOT NULL,
    RELATED_ITEM_ID            VARCHAR(50) NOT NULL,
    RELATED_ITEM_TYPE          VARCHAR(20) NOT NULL,
    PRIMARY KEY (GRACE_DAY_CONFIGURATION_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE)
);

-- Dates marked with a category and a colour, such as public holidays.
CREATE TABLE IF NOT EXISTS special_dates (
    SPECIAL_DATES_PKEY VARCHAR(10) NOT NULL PRIMARY KEY,
    SPECIAL_DATE       DATE,
    CATEGORY           VARCHAR(100),
    COLOUR             INTEGER
);

-- Dates are day serials: 46016 is 25/12/2025.
INSERT INTO special_dates (SPECIAL_DATES_PKEY, SPECIAL_DATE, CATEGORY, COLOUR) VALUES ('SD-0001', 46016, 'Christmas Day', 255) ON CONFLICT (SPECIAL_DATES_PKEY) DO NOTHING;
INSERT INTO special_dates (SPECIAL_DATES_PKEY, SPECIAL_DATE, CATEGORY, COLOUR) VALUES ('SD-0002', 46017, 'Boxing Day', 255) ON CONFLICT (SPECIAL_DATES_PKEY) DO NOTHING;
INSERT INTO special_dates (SPECIAL_DATES_PKEY, SPECIAL_DATE, CATEGORY, COLOUR) VALUES ('SD-0003', 46023, 'New Year''s Day', 255) ON CONFLICT (SPECIAL_DATES_PKEY) DO NOTHING;

INSERT INTO GRACE_DAY_CONFIGURATION (GRACE_DAY_CONFIGURATION_ID, GRACE_DAY_CONFIGURATION_NAME, GRACE_DAY_CONFIG_DESCRIPTION, GRACE_DAY_CONFIGURATION_TYPE, GRACE_DAY_CONFIGURATION_STRING)
    VALUES ('7c0e4f3a-2d1b-4e5f-9a6b-000000000001', 'Weekends free', 'Saturdays and Sundays are not charged', 0, 'DOTW=[0,6]') ON CONFLICT (GRACE_DAY_CONFIGURATION_ID) DO NOTHING;
INSERT INTO GRACE_DAY_CONFIGURATION (GRACE_DAY_CONFIGURATION_ID, GRACE_DAY_CONFIGURATION_NAME, GRACE_DAY_CONFIG_DESCRIPTION, GRACE_DAY_CONFIGURATION_TYPE, GRACE_DAY_CONFIGURATION_STRING)
    VALUES ('7c0e4f3a-2d1b-4e5f-9a6b-000000000002', 'Christmas Day', 'No charge on Christmas Day', 1, 'SPECIAL_DATE=SD-0001') ON CONFLICT (GRACE_DAY_CONFIGURATION_ID) DO NOTHING;
INSERT INTO GRACE_DAY_CONFIGURATION (GRACE_DAY_CONFIGURATION_ID, GRACE_DAY_CONFIGURATION_NAME, GRACE_DAY_CONFIG_DESCRIPTION, GRACE_DAY_CONFIGURATION_TYPE, GRACE_DAY_CONFIGURATION_STRING)
    VALUES ('7c0e4f3a-2d1b-4e5f-9a6b-000000000003', 'Summer shutdown', 'The works fortnight in August', 2, 'DATE_RANGE=[2026-08-03T00:00:00,2026-08-14T00:00:00]') ON CONFLICT (GRACE_DAY_CONFIGURATION_ID) DO NOTHING;
INSERT INTO GRACE_DAY_CONFIGURATION (GRACE_DAY_CONFIGURATION_ID, GRACE_DAY_CONFIGURATION_NAME, GRACE_DAY_CONFIG_DESCRIPTION, GRACE_DAY_CONFIGURATION_TYPE, GRACE_DAY_CONFIGURATION_STRING)
    VALUES ('7c0e4f3a-2d1b-4e5f-9a6b-000000000004', 'One day in seven', 'The seventh day of every week of hire is free', 3, 'PERIODIC=[7,7]') ON CONFLICT (GRACE_DAY_CONFIGURATION_ID) DO NOTHING;

-- A van template with a mileage allowance row and a van tariff under it, for the tariff screens.
INSERT INTO TMPLHDR (TARIFF_TEMPLATE_PKEY, Tmpl_Ref, Description, SPECIFIC_PERIOD_PRIORITY, EXACT_MATCH_FOR_EXTRA_DAYS)
    VALUES ('5d1a0c2e-7b3f-4e8a-9c10-000000000002', 'VAN HIRE', 'Vans by the day and week', 'Day/Time,Time,Day', 0) ON CONFLICT (TARIFF_TEMPLATE_PKEY) DO NOTHING;
INSERT INTO TMPLITEM (Item_Row_Ref, Tmpl_Ref, Item_Ref, Default_Required, WEB_OPTIONAL, MAX_ITEMS)
    VALUES ('5d1a0c2e-7b3f-4e8a-9c10-000000000111', '5d1a0c2e-7b3f-4e8a-9c10-000000000002', 'RENT', -1, 0, 0) ON CONFLICT (Item_Row_Ref) DO NOTHING;
INSERT INTO TMPLITEM (Item_Row_Ref, Tmpl_Ref, Item_Ref, Default_Required, WEB_OPTIONAL, MAX_ITEMS)
    VALUES ('5d1a0c2e-7b3f-4e8a-9c10-000000000112', '5d1a0c2e-7b3f-4e8a-9c10-000000000002', 'CDW', -1, -1, 1) ON CONFLICT (Item_Row_Ref) DO NOTHING;
INSERT INTO TMPLITEM (Item_Row_Ref, Tmpl_Ref, Item_Ref, Default_Required, WEB_OPTIONAL, MAX_ITEMS)
    VALUES ('5d1a0c2e-7b3f-4e8a-9c10-000000000113', '5d1a0c2e-7b3f-4e8a-9c10-000000000002', 'MLS', 0, 0, 0) ON CONFLICT (Item_Row_Ref) DO NOTHING;
INSERT INTO TMPLPERD (Period_Rec_ID, Tmpl_Ref, Description, Unit_Type, Upto_No_Units)
    VALUES ('5d1a0c2e-7b3f-4e8a-9c10-000000000211', '5d1a0c2e-7b3f-4e8a-9c10-000000000002', '1-6 days', 'C', 6) ON CONFLICT (Period_Rec_ID) DO NOTHING;
INSERT INTO TMPLPERD (Period_Rec_ID, Tmpl_Ref, Description, Unit_Type, Upto_No_Units)
    VALUES ('5d1a0c2e-7b3f-4e8a-9c10-000000000212', '5d1a0c2e-7b3f-4e8a-9c10-000000000002', '7-27 days', 'C', 27) ON CONFLICT (Period_Rec_ID) DO NOTHING;
INSERT INTO TARIFF (Tariff_No, Tmpl_Ref, "Group", "Rate", Minimum_Age, INS_XS_NOCDW, INS_XS_WITHCDW, EXCESS_MILEAGE_RATE, COMBO_TARIFF, PROMOTIONAL_TARIFF, IS_SUPPLIER_TARIFF, TARIFF_DISPLAY_NAME, TARIFF_ACTIVE)
    VALUES ('tf-van-lwb', '5d1a0c2e-7b3f-4e8a-9c10-000000000002', 'LWB', 'VANS', 25, 1500, 400, '0.30', 0, -1, 0, 'VAN HIRE, LWB, VANS', -1) ON CONFLICT (Tariff_No) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-van-rent-0', 'tf-van-lwb', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000211', 'ALL', '75') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-van-rent-1', 'tf-van-lwb', 'RENT', '5d1a0c2e-7b3f-4e8a-9c10-000000000212', 'ALL', '62.50') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-van-cdw', 'tf-van-lwb', 'CDW', '5d1a0c2e-7b3f-4e8a-9c10-000000000211', 'ALL', '15') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-van-mls-0', 'tf-van-lwb', 'MLS', '5d1a0c2e-7b3f-4e8a-9c10-000000000211', 'ALL', '150') ON CONFLICT (Tarcell_ID) DO NOTHING;
INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) VALUES ('tc-van-mls-1', 'tf-van-lwb', 'MLS', '5d1a0c2e-7b3f-4e8a-9c10-000000000212', 'ALL', 'U') ON CONFLICT (Tarcell_ID) DO NOTHING;
