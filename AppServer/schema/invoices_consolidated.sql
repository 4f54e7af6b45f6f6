-- A demonstration consolidated invoice (type 14) of the company client NORTHAM LOGISTICS LTD and
-- the two component invoices it gathers (their RELATED_ITEM_ID is its key). Day serials: 45720 is
-- 04/03/2025.
INSERT INTO "Invoice Header" (INVOICE_ID, "InvoiceNo", "Type", "ClientNo", "Site_ID", "InvoiceDate", "NetTotal", "VATAmount", "GrossTotal",
    "Printed", "Invs Posted", consolidate_invoice, "Cust is an Account", FINALISED, "Notes")
    VALUES ('#DEMO-CINV1', '2001', 14, '#C1002', 'HQ', 45720, 150, 30, 180, 'P', 0, 0, -1, -1, 'February consolidated invoice')
    ON CONFLICT (INVOICE_ID) DO NOTHING;
INSERT INTO "Invoice Header" (INVOICE_ID, "InvoiceNo", "Type", "BookingNo", "ClientNo", "Site_ID", "InvoiceDate", "NetTotal", "VATAmount",
    "GrossTotal", "Printed", "Invs Posted", consolidate_invoice, "Cust is an Account", FINALISED, RELATED_ITEM_ID, "Notes")
    VALUES ('#DEMO-CINV1-A', '2001/1', 3, '', '#C1002', 'HQ', 45712, 100, 20, 120, 'P', 0, -1, -1, -1, '#DEMO-CINV1', 'Van hire, 2 days')
    ON CONFLICT (INVOICE_ID) DO NOTHING;
INSERT INTO "Invoice Header" (INVOICE_ID, "InvoiceNo", "Type", "BookingNo", "ClientNo", "Site_ID", "InvoiceDate", "NetTotal", "VATAmount",
    "GrossTotal", "Printed", "Invs Posted", consolidate_invoice, "Cust is an Account", FINALISED, RELATED_ITEM_ID, "Notes")
    VALUES ('#DEMO-CINV1-B', '2001/2', 3, '', '#C1002', 'HQ', 45716, 50, 10, 60, 'P', 0, -1, -1, -1, '#DEMO-CINV1', 'Van hire, 1 day')
    ON CONFLICT (INVOICE_ID) DO NOTHING;
