-- Demonstration invoices of the company client NORTHAM LOGISTICS LTD at the HQ site, loaded
-- after the booking schema that holds "Invoice Header". Day serials: 45700 is 12/02/2025.
INSERT INTO "Invoice Header" (INVOICE_ID, "InvoiceNo", "Type", "ClientNo", "Site_ID", "InvoiceDate", "FromDate", "ToDate", "NoDays",
    "NetTotal", "VATAmount", "GrossTotal", "TotalPayment", "Printed", "Invs Posted", interim_billed, consolidate_invoice, "FinalPBInv",
    "Cust is an Account", FINALISED, EMAILED, VAT_PERIOD_ID, "Notes")
    VALUES ('#DEMO-INV1', '1001', 3, '#C1002', 'HQ', 45700, 45698, 45700, 2, 100, 20, 120, 0, 'P', 0, 0, 0, 0, -1, -1, 0, 'vp-2011',
            'Two days of van hire')
    ON CONFLICT (INVOICE_ID) DO NOTHING;
INSERT INTO "Invoice Header" (INVOICE_ID, "InvoiceNo", "Type", "ClientNo", "Site_ID", "InvoiceDate", "FromDate", "ToDate", "NoDays",
    "NetTotal", "VATAmount", "GrossTotal", "TotalPayment", "Printed", "Invs Posted", interim_billed, consolidate_invoice, "FinalPBInv",
    "Cust is an Account", FINALISED, EMAILED, VAT_PERIOD_ID, "Notes")
    VALUES ('#DEMO-INV2', '', 10, '#C1002', 'HQ', 45705, 45705, 45705, 0, 25, 5, 30, 0, 'N', 0, 0, 0, 0, -1, 0, 0, 'vp-2011',
            'Fuel not yet numbered')
    ON CONFLICT (INVOICE_ID) DO NOTHING;
INSERT INTO "Invoice Header" (INVOICE_ID, "InvoiceNo", "Type", "ClientNo", "Site_ID", "InvoiceDate", "FromDate", "ToDate", "NoDays",
    "NetTotal", "VATAmount", "GrossTotal", "TotalPayment", "Printed", "Invs Posted", interim_billed, consolidate_invoice, "FinalPBInv",
    "Cust is an Account", FINALISED, EMAILED, VAT_PERIOD_ID, "Notes")
    VALUES ('#DEMO-INV3', '1002', 11, '#C1002', 'HQ', 45710, 45710, 45710, 0, -10, -2, -12, 0, 'P', 0, 0, 0, 0, -1, -1, 0, 'vp-2011',
            'Credit for a late delivery')
    ON CONFLICT (INVOICE_ID) DO NOTHING;

INSERT INTO "Invoice Item" ("InvoiceItem", "InvoiceNo", "Item_Ref", "Description", "NoOfItems", "NetPerItem", "NetTotal", "VatAmount",
    "GrossTotal", "VATRate", VAT_AMOUNT_MODIFIED, "VAT_Adjusted", RECHARGE_NET_TOTAL)
    VALUES ('5f0c1e7a9b2d4c61a8e3000000000001', '#DEMO-INV1', 'RENT', 'Van hire, 2 days', 2, 50, 100, 20, 120, 20, 0, 0, 0)
    ON CONFLICT ("InvoiceItem") DO NOTHING;
INSERT INTO "Invoice Item" ("InvoiceItem", "InvoiceNo", "Item_Ref", "Description", "NoOfItems", "NetPerItem", "NetTotal", "VatAmount",
    "GrossTotal", "VATRate", VAT_AMOUNT_MODIFIED, "VAT_Adjusted", RECHARGE_NET_TOTAL)
    VALUES ('5f0c1e7a9b2d4c61a8e3000000000002', '#DEMO-INV2', 'FUEL', 'Fuel, 20 litres', 1, 25, 25, 5, 30, 20, 0, 0, 0)
    ON CONFLICT ("InvoiceItem") DO NOTHING;
INSERT INTO "Invoice Item" ("InvoiceItem", "InvoiceNo", "Item_Ref", "Description", "NoOfItems", "NetPerItem", "NetTotal", "VatAmount",
    "GrossTotal", "VATRate", VAT_AMOUNT_MODIFIED, "VAT_Adjusted", RECHARGE_NET_TOTAL)
    VALUES ('5f0c1e7a9b2d4c61a8e3000000000003', '#DEMO-INV3', 'RENT', 'Late delivery credit', 1, -10, -10, -2, -12, 20, 0, 0, 0)
    ON CONFLICT ("InvoiceItem") DO NOTHING;

INSERT INTO INVOICE_LOG (ID, INVOICE_ID, LOG_TS, LOG_TYPE, NOTES)
    VALUES ('5f0c1e7a-9b2d-4c61-a8e3-000000000011', '#DEMO-INV1', 45700.5, 4, 'Printed at HQ')
    ON CONFLICT (ID) DO NOTHING;

-- Invoice screens: an interim bill of the booking DB1001 waiting to be accepted, from a billing
-- run of 14/02/2025.
INSERT INTO scheduled_event (SCHEDULED_EVENT_ID, SCHEDULE_ID, SCHEDULED_EVENT_DATE, RELATED_ITEM_ID, RELATED_ITEM_TYPE)
    VALUES ('5f0c1e7a-9b2d-4c61-a8e3-000000000021', '', 45702, 'DB1001', 'BOOKING')
    ON CONFLICT (SCHEDULED_EVENT_ID) DO NOTHING;
INSERT INTO "Invoice Header" (INVOICE_ID, "InvoiceNo", "Type", "BookingNo", "ClientNo", "Site_ID", "InvoiceDate", "FromDate", "ToDate", "NoDays",
    "NetTotal", "VATAmount", "GrossTotal", "TotalPayment", "Printed", "Invs Posted", interim_billed, consolidate_invoice, "FinalPBInv",
    "Cust is an Account", FINALISED, EMAILED, VAT_PERIOD_ID, "Notes", SCHEDULED_EVENT_ID, CREATED_DT)
    VALUES ('#DEMO-INV4', '', 1, 'DB1001', '#C1002', 'HQ', 45702, 45695, 45702, 7, 315, 63, 378, 0, 'N', 0, -1, 0, 0, -1, 0, 0, 'vp-2011',
            'First week of hire', '5f0c1e7a-9b2d-4c61-a8e3-000000000021', 45702)
    ON CONFLICT (INVOICE_ID) DO NOTHING;
INSERT INTO "Invoice Item" ("InvoiceItem", "InvoiceNo", "Item_Ref", "Description", "NoOfItems", "NetPerItem", "NetTotal", "VatAmount",
    "GrossTotal", "VATRate", VAT_AMOUNT_MODIFIED, "VAT_Adjusted", RECHARGE_NET_TOTAL)
    VALUES ('5f0c1e7a9b2d4c61a8e3000000000004', '#DEMO-INV4', 'RENT', 'Van hire, 7 days', 7, 45, 315, 63, 378, 20, 0, 0, 0)
    ON CONFLICT ("InvoiceItem") DO NOTHING;

-- An invoice number is given once per site and type (unnumbered invoices carry an empty one).
-- On an older database that already holds a number twice the index waits, and --init names the rows.
CREATE UNIQUE INDEX IF NOT EXISTS invoice_header_number ON "Invoice Header" ("Site_ID", "Type", "InvoiceNo") WHERE "InvoiceNo" <> '';
