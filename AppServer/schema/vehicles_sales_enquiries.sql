-- (After vehicles.sql: its demonstration rows need the fleet.)
-- A client's interest in buying a vehicle the company sells. SALES_ENQUIRY_STATUS: '0'
-- enquiry, '1' closed, '2' sold. VEHICLE_ID is the vehicle's stock code, CLIENT_ID its client.
CREATE TABLE IF NOT EXISTS SALES_ENQUIRY (
    SALES_ENQUIRY_ID     VARCHAR(38) NOT NULL PRIMARY KEY,
    SALES_ENQUIRY_DATE   DATETIME NOT NULL,
    VEHICLE_ID           VARCHAR(10) NOT NULL,
    CLIENT_ID            VARCHAR(20) NOT NULL,
    SALES_ENQUIRY_STATUS VARCHAR(1) NOT NULL,
    NOTES                TEXT
);

CREATE INDEX IF NOT EXISTS SALES_ENQUIRY_VEHICLE ON SALES_ENQUIRY (VEHICLE_ID, SALES_ENQUIRY_STATUS);

-- Two open enquiries for the demonstration's DM24 XYZ, with its asking price.
UPDATE "Vehicle" SET "SalePrice" = 9500 WHERE "Vehicle Stock Code" = 'DEMO2' AND "SalePrice" IS NULL;
INSERT INTO SALES_ENQUIRY (SALES_ENQUIRY_ID, SALES_ENQUIRY_DATE, VEHICLE_ID, CLIENT_ID, SALES_ENQUIRY_STATUS, NOTES)
    VALUES ('se-demo-1', 46000, 'DEMO2', '#C1001', '0', 'Would like a test drive on Saturday.') ON CONFLICT (SALES_ENQUIRY_ID) DO NOTHING;
INSERT INTO SALES_ENQUIRY (SALES_ENQUIRY_ID, SALES_ENQUIRY_DATE, VEHICLE_ID, CLIENT_ID, SALES_ENQUIRY_STATUS, NOTES)
    VALUES ('se-demo-2', 46001, 'DEMO2', '#C1002', '0', 'Fleet purchase, asks for a discount.') ON CONFLICT (SALES_ENQUIRY_ID) DO NOTHING;
