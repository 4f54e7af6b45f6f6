-- dev_completed: -1
-- The component invoices of a consolidated invoice, for its CSV summary.
select "InvoiceNo", "InvoiceDate", "BookingNo", "Site_ID", "NetTotal", "VATAmount", "GrossTotal"
from "Invoice Header" where RELATED_ITEM_ID = :INVOICE_ID order by "Site_ID", "InvoiceDate"
