-- The vehicles: the vehicle row and its statistics row, the sales state, and the
-- availability periods of the fleet history with their types. Booleans are -1/0 smallints;
-- site columns are as wide as "Site Details"."Site ID".
CREATE TABLE IF NOT EXISTS "Vehicle" (
    "Vehicle Stock Code"            VARCHAR(10) NOT NULL PRIMARY KEY,
    UPDATEDAT                       DATETIME,
    UPDATEDSITEID                   VARCHAR(20),
    "FleetID"                       VARCHAR(10),
    "Registration No"               VARCHAR(20) NOT NULL,
    "CostCenterRef"                 VARCHAR(10),
    "BaseSiteExists"                SMALLINT,
    "Base Site"                     VARCHAR(20),
    "VehicleType"                   VARCHAR(1),
    "Current Site"                  VARCHAR(20),
    "Group"                         VARCHAR(20),
    "Make"                          VARCHAR(50),
    "Model"                         VARCHAR(50),
    "Colour"                        VARCHAR(40),
    "Chassis No"                    VARCHAR(20),
    "Engine No"                     VARCHAR(20),
    "Key No1"                       VARCHAR(20),
    "Key No2"                       VARCHAR(20),
    "Transmission"                  VARCHAR(9),
    "Fuel Type"                     VARCHAR(20),
    "Spare Wheel"                   SMALLINT,
    "Tools"                         SMALLINT,
    "Other"                         SMALLINT,
    "Radio"                         SMALLINT,
    "Radio No"                      VARCHAR(10),
    "Warrenty Expiry"               DATETIME,
    "Road Tax Expiry"               DATETIME,
    "MOT Due"                       DATETIME,
    "Next Service Date"             DATETIME,
    "Next Service Miles"            INTEGER,
    "PR Allocated Req No"           INTEGER,
    "PR Checked By"                 VARCHAR(10),
    "PR Date"                       DATETIME,
    "PR Time"                       VARCHAR(8),
    "PR Damage and Condition"       VARCHAR(250),
    "PR Cleaned"                    SMALLINT,
    "PR Condition"                  VARCHAR(10),
    "PR Spare Wheel"                SMALLINT,
    "PR Radio"                      SMALLINT,
    "PR Tools"                      SMALLINT,
    "PR Others"                     SMALLINT,
    "PR Fuel Level"                 VARCHAR(5),
    "PR Current Mileage"            INTEGER,
    "Registration Date"             DATETIME,
    "Entry Date"                    DATETIME,
    "Purchase Price"                CURRENCY,
    "Exit Date"                     DATETIME,
    "Exit Date Mandatory"           SMALLINT,
    "Exit Mileage"                  INTEGER,
    "Exit Mileage Mandatory"        SMALLINT,
    "Actual Exit Date"              DATETIME,
    "Actual Exit Mileage"           INTEGER,
    "Recovery Organisation"         VARCHAR(30),
    "Recovery Telephone No"         VARCHAR(15),
    "Recovery Membership No"        VARCHAR(20),
    "Cross Hire"                    SMALLINT,
    "Pool Car"                      SMALLINT,
    "Estimated Holding Cost"        CURRENCY,
    "No_Passengers"                 SMALLINT,
    "Central_Lock"                  SMALLINT,
    "Ext_Dims"                      VARCHAR(20),
    "Int_Dims"                      VARCHAR(20),
    "Elec_Windows"                  SMALLINT,
    "Power_Steer"                   SMALLINT,
    "No_of_Doors"                   SMALLINT,
    "Roof_Rack"                     SMALLINT,
    "Cruise_Cont"                   SMALLINT,
    "Miles_Per_Gallon"              SMALLINT,
    "Air_Con"                       SMALLINT,
    "Tow_Bar"                       SMALLINT,
    "Load_Weight"                   VARCHAR(15),
    "Door_Type"                     VARCHAR(20),
    "Tacho"                         SMALLINT,
    "Tacho Inspection Date"         DATETIME,
    "DefField_Text_1"               VARCHAR(50),
    "DefField_Text_2"               VARCHAR(50),
    "DefField_Text_3"               VARCHAR(50),
    "DefField_Text_4"               VARCHAR(50),
    "DefField_Text_5"               VARCHAR(50),
    "DefField_Text_6"               VARCHAR(50),
    "DefField_Text_7"               VARCHAR(50),
    "DefField_Text_8"               VARCHAR(50),
    "DefField_Text_9"               VARCHAR(50),
    "DefField_Text_10"              VARCHAR(50),
    "DefField_Text_11"              VARCHAR(50),
    "DefField_Text_12"              VARCHAR(50),
    "DefField_Text_13"              VARCHAR(50),
    "DefField_Text_14"              VARCHAR(50),
    "DefField_Text_15"              VARCHAR(50),
    "DefField_Text_16"              VARCHAR(50),
    "DefField_Text_17"              VARCHAR(50),
    "DefField_Text_18"              VARCHAR(50),
    "DefField_Text_19"              VARCHAR(50),
    "DefField_Text_20"              VARCHAR(50),
    ABICODE                         INTEGER,
    GVW                             INTEGER,
    P11D                            CURRENCY,
    "InsValue"                      CURRENCY,
    "SalePrice"                     CURRENCY,
    "SoldPrice"                     CURRENCY,
    DAMAGE                          BLOB,
    NEXT_INSPECTION_DATE            DATETIME,
    CO2_EMISSIONS                   INTEGER,
    prep_price                      CURRENCY,
    SECONDARY_FUEL_TYPE             VARCHAR(10),
    ALLOC_CHART_UPDATEDAT           DATETIME,
    REVISION                        VARCHAR(38),
    VEHICLE_YEAR                    INTEGER,
    RPC_EXPIRY                      DATETIME,
    TAIL_LIFT_EXPIRY                DATETIME,
    KTN_VERSION_NO                  INTEGER,
    DEPT_CODE                       SMALLINT,
    DATE_OF_LATEST_V5               DATETIME,
    DATE_OF_CHERISHED_DATE_TRANSFER DATETIME,
    DATE_OF_MANUFACTURE             DATETIME,
    LEFT_RIGHT_HAND_DRIVE           VARCHAR(1),
    EXT_HEIGHT                      SMALLINT,
    EXT_LENGTH                      SMALLINT,
    EXT_WIDTH                       SMALLINT,
    MAKE_MODEL_PKEY                 VARCHAR(38),
    ASPIRATION                      VARCHAR(20),
    ENGINE_SIZE                     SMALLINT,
    GEARS                           SMALLINT,
    FUEL_CONS_COMBINED_MPG          DOUBLE PRECISION,
    FUEL_CONS_EXTRA_URBAN_MPG       DOUBLE PRECISION,
    FUEL_CONS_URBAN_COLD_MPG        DOUBLE PRECISION,
    CO2_MANUFACTURER                DOUBLE PRECISION,
    GROSS_WEIGHT                    INTEGER,
    UNLADEN_WEIGHT                  INTEGER,
    PAYLOAD                         INTEGER,
    LOAD_LENGTH                     INTEGER,
    WHEELBASE                       INTEGER,
    KERB_WEIGHT_MIN                 INTEGER,
    KERB_WEIGHT_MAX                 INTEGER,
    MASS_IN_SERVICE                 INTEGER,
    CAB_TYPE                        VARCHAR(25),
    LOAD_SPACE_LENGTH               INTEGER,
    VAN_ROOF_CONFIG                 VARCHAR(25),
    CAP_CODE                        INTEGER,
    GLASS_CODE                      INTEGER,
    ABI_CODE                        INTEGER,
    MAX_TOWABLE_MASS_BRAKED         INTEGER,
    MAX_TOWABLE_MASS_UNBRAKED       INTEGER,
    DATE_OF_CURRENT_KEEPER          DATETIME,
    ENGINE_MODEL_CODE               VARCHAR(20),
    LOAD_HEIGHT                     SMALLINT,
    LOAD_WIDTH                      SMALLINT,
    MODEL_OFFICIAL_NAME             VARCHAR(50),
    LOLER_EXPIRY_DATE               DATETIME,
    WEIGHT_TEST_DATE                DATETIME,
    FRIDGE_INSPECTION_DATE          DATETIME,
    DISTANCE_IN_KMS                 SMALLINT,
    CURRENT_REG_NO                  VARCHAR(20),
    ROAD_TAX_VALUE                  CURRENCY,
    ROAD_TAX_PERIOD                 SMALLINT,
    RECOVERY_EXPIRY                 DATETIME,
    KEY_NO_3                        VARCHAR(20),
    KEY_NO_4                        VARCHAR(20),
    SALES_STATUS                    SMALLINT,
    TRACKER_FITTED                  SMALLINT,
    VEHICLE_PKEY                    VARCHAR(38),
    VEHICLE_LOOKUP_PKEY             VARCHAR(38),
    FROG_ID                         VARCHAR(100),
    INTERNAL_FROG_ID                VARCHAR(100),
    CREATED_DT                      DATETIME,
    STRIPPED_REG_NO                 VARCHAR(100),
    STRIPPED_CURRENT_REG_NO         VARCHAR(100)
);

CREATE INDEX IF NOT EXISTS vehicle_registration ON "Vehicle" ("Registration No");
-- A plate is shown by one vehicle at a time.
CREATE UNIQUE INDEX IF NOT EXISTS vehicle_current_reg_no ON "Vehicle" (CURRENT_REG_NO) WHERE CURRENT_REG_NO <> '';

CREATE TABLE IF NOT EXISTS "Vehicle Stats" (
    "Registration No"          VARCHAR(20) NOT NULL PRIMARY KEY,
    UPDATEDAT                  DATETIME,
    UPDATEDSITEID              VARCHAR(20),
    "Status"                   VARCHAR(12),
    "Possible Extension"       SMALLINT,
    VOR                        SMALLINT,
    "Last Hired Req No"        VARCHAR(10),
    "Starting Miles"           INTEGER,
    "Miles to Date"            INTEGER,
    "Predicted Miles"          INTEGER,
    "Lost Miles"               INTEGER,
    current_fuel_level         VARCHAR(5),
    secondary_fuel_level       VARCHAR(5),
    ESTIMATED_TRACKER_ODOMETER INTEGER,
    LAST_MILEAGE_CHECK         DATETIME
);

CREATE TABLE IF NOT EXISTS VEHICLES_FOR_SALE (
    VEHICLE_FOR_SALE_ID VARCHAR(38) NOT NULL PRIMARY KEY,
    VEHICLE_ID          VARCHAR(10) NOT NULL,
    STATE               INTEGER,
    AVAILABLE_FROM_DATE DATETIME,
    FOR_SALE_FROM_DATE  DATETIME,
    SOLD_DATE           DATETIME
);

CREATE TABLE IF NOT EXISTS RESOURCE_AVAILABILITY_TYPE (
    RESOURCE_AVAILABILITY_TYPE_PKEY VARCHAR(38) NOT NULL PRIMARY KEY,
    DESCRIPTION                     VARCHAR(100)
);

CREATE TABLE IF NOT EXISTS RESOURCE_AVAILABILITY (
    RESOURCE_AVAILABILITY_PKEY      VARCHAR(38) NOT NULL PRIMARY KEY,
    RESOURCE_PKEY                   VARCHAR(38) NOT NULL,
    RESOURCE_REF                    VARCHAR(20),
    RESOURCE_AVAILABILITY_TYPE_PKEY VARCHAR(38) NOT NULL,
    START_DT                        DATETIME NOT NULL,
    END_DT                          DATETIME NOT NULL,
    CONTEXT2                        VARCHAR(38),
    ASCOCIATED_REC_TYPE             VARCHAR(30),
    ASCOCIATED_REC_PKEY             VARCHAR(38),
    NOTES                           VARCHAR(1000),
    VEHICLE_FLEET_HISTORY_PKEY      VARCHAR(38)
);
CREATE INDEX IF NOT EXISTS resource_availability_resource ON RESOURCE_AVAILABILITY (RESOURCE_PKEY, RESOURCE_AVAILABILITY_TYPE_PKEY);

INSERT INTO RESOURCE_AVAILABILITY_TYPE (RESOURCE_AVAILABILITY_TYPE_PKEY, DESCRIPTION) VALUES ('FLEET', 'On fleet') ON CONFLICT (RESOURCE_AVAILABILITY_TYPE_PKEY) DO NOTHING;
INSERT INTO RESOURCE_AVAILABILITY_TYPE (RESOURCE_AVAILABILITY_TYPE_PKEY, DESCRIPTION) VALUES ('SITE', 'At site') ON CONFLICT (RESOURCE_AVAILABILITY_TYPE_PKEY) DO NOTHING;
INSERT INTO RESOURCE_AVAILABILITY_TYPE (RESOURCE_AVAILABILITY_TYPE_PKEY, DESCRIPTION) VALUES ('CHANGE_CURRENT_REG_NO', 'Registration shown') ON CONFLICT (RESOURCE_AVAILABILITY_TYPE_PKEY) DO NOTHING;
INSERT INTO RESOURCE_AVAILABILITY_TYPE (RESOURCE_AVAILABILITY_TYPE_PKEY, DESCRIPTION) VALUES ('RIVAL', 'Rival insurance fleet') ON CONFLICT (RESOURCE_AVAILABILITY_TYPE_PKEY) DO NOTHING;

-- Workshop and expense records of the vehicles and the job types they are booked under
-- (the table names keep their historic spellings).
CREATE TABLE IF NOT EXISTS "Maintenace_Type_Hdr" (
    "Job Type No"  VARCHAR(10) NOT NULL PRIMARY KEY,
    UPDATEDAT      DATETIME,
    UPDATEDSITEID  VARCHAR(2),
    "Description"  VARCHAR(30),
    "VATable"      SMALLINT NOT NULL DEFAULT 0,
    "Notes"        TEXT
);

CREATE TABLE IF NOT EXISTS "Maintenence_Type_Line" (
    "Job Type Line No" VARCHAR(10) NOT NULL PRIMARY KEY,
    UPDATEDAT          DATETIME,
    UPDATEDSITEID      VARCHAR(2),
    "Job Type No"      VARCHAR(10),
    "Description"      VARCHAR(30)
);

CREATE TABLE IF NOT EXISTS "Vehicle_Maintenence" (
    "Job No"              VARCHAR(10) NOT NULL PRIMARY KEY,
    UPDATEDAT             DATETIME,
    UPDATEDSITEID         VARCHAR(2),
    "Supplier No"         VARCHAR(10),
    "Registration No"     VARCHAR(20),
    "Job Type No"         VARCHAR(10),
    "Supplier Invoice No" VARCHAR(25),
    "Date"                DATETIME,
    "Time"                VARCHAR(5),
    "Current Mileage"     INTEGER,
    "Notes"               TEXT,
    "Net Price"           DECIMAL(18, 4),
    "Gross Price"         DECIMAL(18, 4),
    userid                VARCHAR(10),
    siteid                VARCHAR(2),
    assigned_to           VARCHAR(40),
    work_hours            DOUBLE PRECISION
);
CREATE INDEX IF NOT EXISTS vehicle_maintenence_registration ON "Vehicle_Maintenence" ("Registration No");

-- The insurers' industry vehicle codes; MADEEND is 0 while a model is still made.
CREATE TABLE IF NOT EXISTS ABI (
    ABICODE     INTEGER NOT NULL PRIMARY KEY,
    MAKE        VARCHAR(30) NOT NULL,
    MODEL       VARCHAR(37) NOT NULL,
    CC          INTEGER,
    MADE        VARCHAR(9),
    MARK        INTEGER,
    INSGROUP    INTEGER,
    IMMOBILISER VARCHAR(9),
    DOOR_PLAN   VARCHAR(9),
    FUEL        VARCHAR(9),
    GEARS       VARCHAR(9),
    MADEEND     INTEGER NOT NULL DEFAULT 0
);

INSERT INTO "Maintenace_Type_Hdr" ("Job Type No", "Description", "VATable", "Notes") VALUES ('#JT1', 'SERVICE', -1, 'Scheduled service') ON CONFLICT ("Job Type No") DO NOTHING;
INSERT INTO "Maintenace_Type_Hdr" ("Job Type No", "Description", "VATable", "Notes") VALUES ('#JT2', 'TYRES', -1, NULL) ON CONFLICT ("Job Type No") DO NOTHING;
INSERT INTO "Maintenace_Type_Hdr" ("Job Type No", "Description", "VATable", "Notes") VALUES ('#JT3', 'ROAD FUND LICENCE', 0, 'No VAT on vehicle excise duty') ON CONFLICT ("Job Type No") DO NOTHING;
INSERT INTO "Maintenence_Type_Line" ("Job Type Line No", "Job Type No", "Description") VALUES ('#JL1', '#JT1', 'CHANGE OIL AND FILTER') ON CONFLICT ("Job Type Line No") DO NOTHING;
INSERT INTO "Maintenence_Type_Line" ("Job Type Line No", "Job Type No", "Description") VALUES ('#JL2', '#JT1', 'CHECK BRAKES') ON CONFLICT ("Job Type Line No") DO NOTHING;
INSERT INTO "Maintenence_Type_Line" ("Job Type Line No", "Job Type No", "Description") VALUES ('#JL3', '#JT1', 'TOP UP FLUIDS') ON CONFLICT ("Job Type Line No") DO NOTHING;
INSERT INTO "Maintenence_Type_Line" ("Job Type Line No", "Job Type No", "Description") VALUES ('#JL4', '#JT2', 'REPLACE TYRES') ON CONFLICT ("Job Type Line No") DO NOTHING;
INSERT INTO "Maintenence_Type_Line" ("Job Type Line No", "Job Type No", "Description") VALUES ('#JL5', '#JT2', 'WHEEL ALIGNMENT') ON CONFLICT ("Job Type Line No") DO NOTHING;

INSERT INTO ABI (ABICODE, MAKE, MODEL, CC, MADE, MARK, INSGROUP, IMMOBILISER, DOOR_PLAN, FUEL, GEARS, MADEEND) VALUES (32120101, 'CORVAN', 'HATCH 1.2 LIFE', 1199, '2014-2016', 1, 8, 'YES', '5DR', 'PETROL', '5', 2016) ON CONFLICT (ABICODE) DO NOTHING;
INSERT INTO ABI (ABICODE, MAKE, MODEL, CC, MADE, MARK, INSGROUP, IMMOBILISER, DOOR_PLAN, FUEL, GEARS, MADEEND) VALUES (32120102, 'CORVAN', 'HATCH 1.2 SPORT', 1199, '2017-', 2, 12, 'YES', '5DR', 'PETROL', '6', 0) ON CONFLICT (ABICODE) DO NOTHING;
INSERT INTO ABI (ABICODE, MAKE, MODEL, CC, MADE, MARK, INSGROUP, IMMOBILISER, DOOR_PLAN, FUEL, GEARS, MADEEND) VALUES (32120201, 'CORVAN', 'ESTATE 1.6 TDI', 1598, '2015-2019', 1, 15, 'YES', '5DR', 'DIESEL', '6', 2019) ON CONFLICT (ABICODE) DO NOTHING;
INSERT INTO ABI (ABICODE, MAKE, MODEL, CC, MADE, MARK, INSGROUP, IMMOBILISER, DOOR_PLAN, FUEL, GEARS, MADEEND) VALUES (44330101, 'TALLIS', 'TRANSIT LWB 2.2', 2198, '2016-', 3, 20, 'YES', '4DR', 'DIESEL', '6', 0) ON CONFLICT (ABICODE) DO NOTHING;
INSERT INTO ABI (ABICODE, MAKE, MODEL, CC, MADE, MARK, INSGROUP, IMMOBILISER, DOOR_PLAN, FUEL, GEARS, MADEEND) VALUES (44330102, 'TALLIS', 'TRANSIT SWB 2.0', 1996, '2012-2018', 2, 18, 'YES', '4DR', 'DIESEL', '5', 2018) ON CONFLICT (ABICODE) DO NOTHING;
INSERT INTO ABI (ABICODE, MAKE, MODEL, CC, MADE, MARK, INSGROUP, IMMOBILISER, DOOR_PLAN, FUEL, GEARS, MADEEND) VALUES (51000101, 'VELANA', 'ROADSTER 2.0 AUTO', 1998, '2019-', 1, 30, 'YES', '2DR', 'PETROL', 'AUTO', 0) ON CONFLICT (ABICODE) DO NOTHING;

-- Demonstration vehicles (an open period ends at 31/12/9999, serial 2958465).
INSERT INTO "Vehicle" ("Vehicle Stock Code", "Registration No", CURRENT_REG_NO, "Base Site", "Current Site", "Group", "Make", "Model", MAKE_MODEL_PKEY, "Fuel Type", "Entry Date", "Exit Date", "Exit Mileage", "PR Current Mileage", TRACKER_FITTED, "BaseSiteExists", "Spare Wheel", "Tools", "Other", "Radio", "PR Cleaned", "PR Spare Wheel", "PR Radio", "PR Tools", "PR Others", "Exit Date Mandatory", "Exit Mileage Mandatory", "Cross Hire", "Pool Car", "Central_Lock", "Elec_Windows", "Power_Steer", "Roof_Rack", "Cruise_Cont", "Air_Con", "Tow_Bar", "Tacho")
    VALUES ('DEMO1', 'DM24 ABC', 'DM24 ABC', 'HQ', 'HQ', 'A', 'Corvan', 'Hatch 1.2', 'c47a0000-0000-4000-8000-000000000001', 'PETROL', 45444, 46508, 60000, 12000, 0, -1, -1, -1, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, -1, 0, 0)
    ON CONFLICT DO NOTHING;
INSERT INTO "Vehicle Stats" ("Registration No", "Status", "Possible Extension", VOR, "Starting Miles", "Miles to Date", "Predicted Miles", "Lost Miles", current_fuel_level)
    VALUES ('DM24 ABC', 'AVAILABLE', 0, 0, 6000, 12000, 0, 0, 'Full') ON CONFLICT ("Registration No") DO NOTHING;
INSERT INTO RESOURCE_AVAILABILITY (RESOURCE_AVAILABILITY_PKEY, RESOURCE_PKEY, RESOURCE_REF, RESOURCE_AVAILABILITY_TYPE_PKEY, START_DT, END_DT, CONTEXT2, NOTES)
    VALUES ('ra-demo1-fleet', 'DEMO1', 'DM24 ABC', 'FLEET', 45444.3333333333, 2958465, '', '') ON CONFLICT (RESOURCE_AVAILABILITY_PKEY) DO NOTHING;
INSERT INTO RESOURCE_AVAILABILITY (RESOURCE_AVAILABILITY_PKEY, RESOURCE_PKEY, RESOURCE_REF, RESOURCE_AVAILABILITY_TYPE_PKEY, START_DT, END_DT, CONTEXT2, NOTES)
    VALUES ('ra-demo1-site', 'DEMO1', 'DM24 ABC', 'SITE', 45444.3333333333, 2958465, 'HQ', '') ON CONFLICT (RESOURCE_AVAILABILITY_PKEY) DO NOTHING;
INSERT INTO RESOURCE_AVAILABILITY (RESOURCE_AVAILABILITY_PKEY, RESOURCE_PKEY, RESOURCE_REF, RESOURCE_AVAILABILITY_TYPE_PKEY, START_DT, END_DT, CONTEXT2, NOTES)
    VALUES ('ra-demo1-change_current_reg_no', 'DEMO1', '', 'CHANGE_CURRENT_REG_NO', 45444.3333333333, 2958465, '', 'Initial Reg No : DM24 ABC. ') ON CONFLICT (RESOURCE_AVAILABILITY_PKEY) DO NOTHING;
INSERT INTO "Vehicle" ("Vehicle Stock Code", "Registration No", CURRENT_REG_NO, "Base Site", "Current Site", "Group", "Make", "Model", MAKE_MODEL_PKEY, "Fuel Type", "Entry Date", "Exit Date", "Exit Mileage", "PR Current Mileage", TRACKER_FITTED, "BaseSiteExists", "Spare Wheel", "Tools", "Other", "Radio", "PR Cleaned", "PR Spare Wheel", "PR Radio", "PR Tools", "PR Others", "Exit Date Mandatory", "Exit Mileage Mandatory", "Cross Hire", "Pool Car", "Central_Lock", "Elec_Windows", "Power_Steer", "Roof_Rack", "Cruise_Cont", "Air_Con", "Tow_Bar", "Tacho")
    VALUES ('DEMO2', 'DM24 XYZ', 'DM24 XYZ', 'NTH', 'NTH', 'LWB', 'Tallis', 'Transit LWB', 'c47a0000-0000-4000-8000-000000000003', 'DIESEL', 45537, 46477, 90000, 30500, 0, -1, -1, -1, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, -1, 0, 0)
    ON CONFLICT DO NOTHING;
INSERT INTO "Vehicle Stats" ("Registration No", "Status", "Possible Extension", VOR, "Starting Miles", "Miles to Date", "Predicted Miles", "Lost Miles", current_fuel_level)
    VALUES ('DM24 XYZ', 'AVAILABLE', 0, 0, 15250, 30500, 0, 0, 'Full') ON CONFLICT ("Registration No") DO NOTHING;
INSERT INTO RESOURCE_AVAILABILITY (RESOURCE_AVAILABILITY_PKEY, RESOURCE_PKEY, RESOURCE_REF, RESOURCE_AVAILABILITY_TYPE_PKEY, START_DT, END_DT, CONTEXT2, NOTES)
    VALUES ('ra-demo2-fleet', 'DEMO2', 'DM24 XYZ', 'FLEET', 45537.3333333333, 2958465, '', '') ON CONFLICT (RESOURCE_AVAILABILITY_PKEY) DO NOTHING;
INSERT INTO RESOURCE_AVAILABILITY (RESOURCE_AVAILABILITY_PKEY, RESOURCE_PKEY, RESOURCE_REF, RESOURCE_AVAILABILITY_TYPE_PKEY, START_DT, END_DT, CONTEXT2, NOTES)
    VALUES ('ra-demo2-site', 'DEMO2', 'DM24 XYZ', 'SITE', 45537.3333333333, 2958465, 'NTH', '') ON CONFLICT (RESOURCE_AVAILABILITY_PKEY) DO NOTHING;
INSERT INTO RESOURCE_AVAILABILITY (RESOURCE_AVAILABILITY_PKEY, RESOURCE_PKEY, RESOURCE_REF, RESOURCE_AVAILABILITY_TYPE_PKEY, START_DT, END_DT, CONTEXT2, NOTES)
    VALUES ('ra-demo2-change_current_reg_no', 'DEMO2', '', 'CHANGE_CURRENT_REG_NO', 45537.3333333333, 2958465, '', 'Initial Reg No : DM24 XYZ. ') ON CONFLICT (RESOURCE_AVAILABILITY_PKEY) DO NOTHING;

-- The company's own items of the pre-rental check ("PR_" and the item), with the last reading
-- of the two demonstration vehicles.
INSERT INTO ATTRIBUTE_DEFINITION (ATTRIBUTE_DEFINITION_ID, ATTRIBUTE_NAME, ATTRIBUTE_DATA_TYPE, ATTRIBUTE_GROUP, PARENT_GROUP_ID, GROUP_INDEX, DEFAULT_VALUE, MANDATORY, SEARCHABLE, MULTI_SELECT, INTERNAL_FIELD, ENTITY_TYPE, ENTITY_SUB_TYPE, ENTITY_SUB_TYPE_ID)
    VALUES ('PR_TYRE_TREAD', 'Tyre Tread (mm)', 1, 0, NULL, 1, NULL, -1, 0, 0, NULL, 'VEHICLE_CHECK', NULL, NULL) ON CONFLICT (ATTRIBUTE_DEFINITION_ID) DO NOTHING;
INSERT INTO ATTRIBUTE_DEFINITION (ATTRIBUTE_DEFINITION_ID, ATTRIBUTE_NAME, ATTRIBUTE_DATA_TYPE, ATTRIBUTE_GROUP, PARENT_GROUP_ID, GROUP_INDEX, DEFAULT_VALUE, MANDATORY, SEARCHABLE, MULTI_SELECT, INTERNAL_FIELD, ENTITY_TYPE, ENTITY_SUB_TYPE, ENTITY_SUB_TYPE_ID)
    VALUES ('PR_WARNING_TRIANGLE', 'Warning Triangle', 5, 0, NULL, 2, NULL, 0, 0, 0, NULL, 'VEHICLE_CHECK', NULL, NULL) ON CONFLICT (ATTRIBUTE_DEFINITION_ID) DO NOTHING;
INSERT INTO ATTRIBUTE_VALUES (ATTRIBUTE_VALUE_ID, ATTRIBUTE_DEFINITION_ID, ENTITY_ID, ENTITY_TYPE, ENTITY_SUB_TYPE, ATTRIBUTE_VALUE)
    VALUES ('av-pr-demo1-tread', 'PR_TYRE_TREAD', 'DEMO1', 'VEHICLE_CHECK', NULL, '6') ON CONFLICT (ATTRIBUTE_VALUE_ID) DO NOTHING;
INSERT INTO ATTRIBUTE_VALUES (ATTRIBUTE_VALUE_ID, ATTRIBUTE_DEFINITION_ID, ENTITY_ID, ENTITY_TYPE, ENTITY_SUB_TYPE, ATTRIBUTE_VALUE)
    VALUES ('av-pr-demo1-triangle', 'PR_WARNING_TRIANGLE', 'DEMO1', 'VEHICLE_CHECK', NULL, 'True') ON CONFLICT (ATTRIBUTE_VALUE_ID) DO NOTHING;
INSERT INTO ATTRIBUTE_VALUES (ATTRIBUTE_VALUE_ID, ATTRIBUTE_DEFINITION_ID, ENTITY_ID, ENTITY_TYPE, ENTITY_SUB_TYPE, ATTRIBUTE_VALUE)
    VALUES ('av-pr-demo2-tread', 'PR_TYRE_TREAD', 'DEMO2', 'VEHICLE_CHECK', NULL, '4') ON CONFLICT (ATTRIBUTE_VALUE_ID) DO NOTHING;
