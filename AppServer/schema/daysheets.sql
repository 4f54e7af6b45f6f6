-- Day sheets: one row per banking of a site's takings. Payments point to their sheet through
-- "Payment"."Banking Sheet Ref", invoices through "Invoice Header"."Cash Sheet Id". The posted
-- flags are -1 when every invoice of cash customers, of account customers, and every payment
-- of the sheet is posted.
CREATE TABLE IF NOT EXISTS "Banking Header" (
    "Banking Sheet Ref"     VARCHAR(10) NOT NULL PRIMARY KEY,
    "Date"                  DATETIME,
    "Time"                  VARCHAR(5),
    "Site ID"               VARCHAR(20),
    "Cash Cust Invs Posted" SMALLINT,
    "Acc Cust Invs Posted"  SMALLINT,
    "Posted To Acc Date"    DATETIME,
    payments_posted         SMALLINT,
    "RentalTotal"           CURRENCY,
    "SubTotal"              CURRENCY,
    "VatAmount"             CURRENCY,
    "GrossTotal"            CURRENCY,
    "TotalPayment"          CURRENCY,
    "TotalHeldDeposit"      CURRENCY,
    UPDATEDAT               DATETIME,
    UPDATEDSITEID           VARCHAR(20),
    EXPORT_FILE_NAME        VARCHAR(255)
);
CREATE INDEX IF NOT EXISTS banking_header_site_date ON "Banking Header" ("Site ID", "Date");
CREATE INDEX IF NOT EXISTS payment_banking_sheet ON "Payment" ("Banking Sheet Ref");
CREATE INDEX IF NOT EXISTS invoice_header_cash_sheet ON "Invoice Header" ("Cash Sheet Id");

-- Demonstration day sheets of the HQ site (day serial 46365 is 09/12/2026): sheet 1012 banked
-- one cash payment of a counter sale and nothing else; sheet 1120 banked a numbered sundry invoice of a cash
-- customer, posted, and an account customer's invoice that is not yet posted. The payments
-- and invoices still unbanked at HQ (payments.sql, invoices.sql) go on the next generated sheet.
INSERT INTO "Banking Header" ("Banking Sheet Ref", "Date", "Time", "Site ID", "Cash Cust Invs Posted", "Acc Cust Invs Posted",
    payments_posted, "RentalTotal", "SubTotal", "VatAmount", "GrossTotal", "TotalPayment", "TotalHeldDeposit", UPDATEDSITEID)
    VALUES ('1012', 46365.7, '17:05', 'HQ', -1, -1, 0, 0, 0, 0, 0, 75, 0, 'HQ') ON CONFLICT ("Banking Sheet Ref") DO NOTHING;
INSERT INTO "Payment" ("Receipt No", "Type", "Status", "Client No", "Date", "Method of Payment", "Card No", "Authorisation Code",
    "Payment", "Paid On", "Taken at Site", "Banking Sheet Ref", "Posted_to_Accounts", ONLINE_PAYMENT)
    VALUES ('#DSP1012', 'Payment', '', '', 46365.5, 'CASH', '', '', 75, 46365.5, 'HQ', '1012', 0, 0) ON CONFLICT ("Receipt No") DO NOTHING;
INSERT INTO "Payment Assignment" ("Payment Assignment No", "Receipt No", "Booking No", "Payment", invoice_id)
    VALUES ('#DSA1012', '#DSP1012', '', 75, '') ON CONFLICT ("Payment Assignment No") DO NOTHING;
INSERT INTO "Banking Header" ("Banking Sheet Ref", "Date", "Time", "Site ID", "Cash Cust Invs Posted", "Acc Cust Invs Posted",
    payments_posted, "RentalTotal", "SubTotal", "VatAmount", "GrossTotal", "TotalPayment", "TotalHeldDeposit", UPDATEDSITEID)
    VALUES ('1120', 46368.7, '17:30', 'HQ', 0, 0, -1, 0, 70, 14, 84, 0, 0, 'HQ') ON CONFLICT ("Banking Sheet Ref") DO NOTHING;
INSERT INTO "Invoice Header" (INVOICE_ID, "InvoiceNo", "Type", "ClientNo", "Site_ID", "InvoiceDate", "NetTotal", "VATAmount", "GrossTotal",
    "Printed", "Invs Posted", consolidate_invoice, "Cust is an Account", FINALISED, "Cash Sheet Id", "Notes")
    VALUES ('#DS-INV1120A', '1120/1', 10, '', 'HQ', 46368.4, 20, 4, 24, 'P', -1, 0, 0, -1, '1120', 'Fuel, cash customer')
    ON CONFLICT (INVOICE_ID) DO NOTHING;
INSERT INTO "Invoice Header" (INVOICE_ID, "InvoiceNo", "Type", "ClientNo", "Site_ID", "InvoiceDate", "NetTotal", "VATAmount", "GrossTotal",
    "Printed", "Invs Posted", consolidate_invoice, "Cust is an Account", FINALISED, "Cash Sheet Id", "Notes")
    VALUES ('#DS-INV1120B', '1120/2', 10, '#C1002', 'HQ', 46368.5, 50, 10, 60, 'P', 0, 0, -1, -1, '1120', 'Damage, account customer')
    ON CONFLICT (INVOICE_ID) DO NOTHING;
