-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
-- The interim bill list; the list adds its criteria and the interim bill type. "accounttypedesc"
-- is the description of the client account's type.
select first :RecordLimit ih.INVOICE_ID, ih."InvoiceNo", ih."Type", ih."InvoiceDate", ih."FromDate", ih."ToDate", ih."NoDays", ih."NetTotal",
       ih."VATAmount", ih."GrossTotal", ih."Site_ID", ih."BookingNo", ih.REGISTRATION_NO as "RegistrationNo", ih.ORDER_NUMBER,
       ih."FinalPBInv", ih."Printed", ih."ClientNo", se.SCHEDULED_EVENT_DATE, c."Name", c."Client No", c."Account No",
       c."ClientStatus", b."Rental No", b."Required Rate" as "Rate", b."Status", b.OUTSTANDING_BALANCE,
       at.ACCOUNTTYPEDESC as accounttypedesc
  from "Invoice Header" ih
  left join "Client" c on c."Client No" = ih."ClientNo"
  left join "Booking" b on b."Booking No" = ih."BookingNo"
  left join scheduled_event se on se.SCHEDULED_EVENT_ID = ih.SCHEDULED_EVENT_ID
  left join "Account" a on a."Client No" = ih."ClientNo"
  left join ACCOUNTTYPE at on at.ACCOUNTTYPE = a.ACCOUNTTYPE
