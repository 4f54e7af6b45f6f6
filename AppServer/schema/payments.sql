-- Payments beside "Payment" and "Payment Assignment" (booking.sql): deferred payments, kept by
-- the server and only listed by the client; the methods of payment and the demonstration
-- company's payments.
CREATE TABLE IF NOT EXISTS "DeferredPayment" (
    "Receipt No"                    VARCHAR(10) NOT NULL PRIMARY KEY,
    "Type"                          VARCHAR(10),
    "Status"                        VARCHAR(10),
    "Client No"                     VARCHAR(10),
    "Date"                          DATETIME,
    "Method of Payment"             VARCHAR(12),
    "Card No"                       VARCHAR(30),
    "Authorisation Code"            VARCHAR(10),
    "Payment"                       CURRENCY,
    "Paid On"                       DATETIME,
    "Taken at Site"                 VARCHAR(20),
    "Banking Sheet Ref"             VARCHAR(10),
    "Posted_to_Accounts"            SMALLINT,
    CREDIT_CARD_ID                  VARCHAR(10),
    ONLINE_PAYMENT                  SMALLINT,
    ITEM_CATEGORY_ID                VARCHAR(40)
);

CREATE TABLE IF NOT EXISTS "DeferredPayment Assignment" (
    "Payment Assignment No"         VARCHAR(10) NOT NULL PRIMARY KEY,
    "Receipt No"                    VARCHAR(10),
    "Booking No"                    VARCHAR(38),
    "Payment"                       CURRENCY,
    invoice_id                      VARCHAR(38)
);
CREATE INDEX IF NOT EXISTS deferred_payment_assignment_booking ON "DeferredPayment Assignment" ("Booking No");
CREATE INDEX IF NOT EXISTS payment_assignment_invoice ON "Payment Assignment" (invoice_id);
CREATE UNIQUE INDEX IF NOT EXISTS method_of_payment_name ON MethodOfPayment ("Method of Payment");
-- Names differing only in case are one method: payments find their method without case.
CREATE UNIQUE INDEX IF NOT EXISTS method_of_payment_name_folded ON MethodOfPayment (upper("Method of Payment"));

INSERT INTO MethodOfPayment (MOD_IP, "Method of Payment") VALUES ('{6f1d2a10-0c2b-4c8e-9a51-000000000001}', 'VISA') ON CONFLICT (MOD_IP) DO NOTHING;
INSERT INTO MethodOfPayment (MOD_IP, "Method of Payment") VALUES ('{6f1d2a10-0c2b-4c8e-9a51-000000000002}', 'MASTERCARD') ON CONFLICT (MOD_IP) DO NOTHING;
INSERT INTO MethodOfPayment (MOD_IP, "Method of Payment") VALUES ('{6f1d2a10-0c2b-4c8e-9a51-000000000003}', 'AMEX') ON CONFLICT (MOD_IP) DO NOTHING;
INSERT INTO MethodOfPayment (MOD_IP, "Method of Payment") VALUES ('{6f1d2a10-0c2b-4c8e-9a51-000000000004}', 'MAESTRO') ON CONFLICT (MOD_IP) DO NOTHING;
INSERT INTO MethodOfPayment (MOD_IP, "Method of Payment") VALUES ('{6f1d2a10-0c2b-4c8e-9a51-000000000005}', 'VOUCHER') ON CONFLICT (MOD_IP) DO NOTHING;

-- Demonstration payments: a cash payment and a held deposit on DB1001, a banked deposit on
-- DB1002, a paid returned hire DB1008, and a deferred payment on DB1005.
INSERT INTO "Payment" ("Receipt No", "Type", "Status", "Client No", "Date", "Method of Payment", "Card No", "Authorisation Code",
    "Payment", "Paid On", "Taken at Site", "Banking Sheet Ref", "Posted_to_Accounts", ONLINE_PAYMENT)
    VALUES ('#DP1001', 'Payment', '', '', 46370.4, 'CASH', '', '', 50, 46370.4, 'HQ', '', 0, 0) ON CONFLICT ("Receipt No") DO NOTHING;
INSERT INTO "Payment Assignment" ("Payment Assignment No", "Receipt No", "Booking No", "Payment", invoice_id)
    VALUES ('#DA1001', '#DP1001', 'DB1001', 50, '') ON CONFLICT ("Payment Assignment No") DO NOTHING;
INSERT INTO "Payment" ("Receipt No", "Type", "Status", "Client No", "Date", "Method of Payment", "Card No", "Authorisation Code",
    "Payment", "Paid On", "Taken at Site", "Banking Sheet Ref", "Posted_to_Accounts", ONLINE_PAYMENT)
    VALUES ('#DP1002', 'Deposit', 'HELD', '', 46370.41, 'CHEQUE', '', '', 100, 46370.41, 'HQ', '', 0, 0) ON CONFLICT ("Receipt No") DO NOTHING;
INSERT INTO "Payment Assignment" ("Payment Assignment No", "Receipt No", "Booking No", "Payment", invoice_id)
    VALUES ('#DA1002', '#DP1002', 'DB1001', 100, '') ON CONFLICT ("Payment Assignment No") DO NOTHING;
INSERT INTO "Payment" ("Receipt No", "Type", "Status", "Client No", "Date", "Method of Payment", "Card No", "Authorisation Code",
    "Payment", "Paid On", "Taken at Site", "Banking Sheet Ref", "Posted_to_Accounts", ONLINE_PAYMENT)
    VALUES ('#DP1003', 'Deposit', '', '', 46367.5, 'BACS', '', '', 200, 46367.5, 'NTH', '', 0, 0) ON CONFLICT ("Receipt No") DO NOTHING;
INSERT INTO "Payment Assignment" ("Payment Assignment No", "Receipt No", "Booking No", "Payment", invoice_id)
    VALUES ('#DA1003', '#DP1003', 'DB1002', 200, '') ON CONFLICT ("Payment Assignment No") DO NOTHING;
INSERT INTO "Payment" ("Receipt No", "Type", "Status", "Client No", "Date", "Method of Payment", "Card No", "Authorisation Code",
    "Payment", "Paid On", "Taken at Site", "Banking Sheet Ref", "Posted_to_Accounts", ONLINE_PAYMENT)
    VALUES ('#DP1004', 'Payment', '', '', 46361.4, 'CHEQUE', '', '', 180, 46361.4, 'STH', '', 0, 0) ON CONFLICT ("Receipt No") DO NOTHING;
INSERT INTO "Payment Assignment" ("Payment Assignment No", "Receipt No", "Booking No", "Payment", invoice_id)
    VALUES ('#DA1004', '#DP1004', 'DB1008', 180, '') ON CONFLICT ("Payment Assignment No") DO NOTHING;
INSERT INTO "DeferredPayment" ("Receipt No", "Type", "Status", "Client No", "Date", "Method of Payment", "Card No", "Authorisation Code",
    "Payment", "Paid On", "Taken at Site", "Banking Sheet Ref", "Posted_to_Accounts", ONLINE_PAYMENT)
    VALUES ('#DF1005', 'Payment', '', '', 46372.3, 'ONLINE', '', '', 40, 46372.3, 'HQ', '', 0, -1) ON CONFLICT ("Receipt No") DO NOTHING;
INSERT INTO "DeferredPayment Assignment" ("Payment Assignment No", "Receipt No", "Booking No", "Payment", invoice_id)
    VALUES ('#DF1005', '#DF1005', 'DB1005', 40, '') ON CONFLICT ("Payment Assignment No") DO NOTHING;
