-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The header rows of one posting batch; the client puts the batch's quoted ids in place of
-- **INVOICE_IDS**.
select h.INVOICE_ID, h."InvoiceNo", h."Type", h."Site_ID", h."Site_ID" as "Site ID", s."Site Name",
       h."Cash Sheet Id", h."Cust is an Account", h."FinalPBInv", h."BookingNo" as "Booking No", h.ORDER_NUMBER,
       b."Order Ref", b."Rental No", b."Required CI Date", b."Required Group", h."InvoiceDate", h."NetTotal",
       h."VATAmount", h."GrossTotal", h.REGISTRATION_NO as reg_no, v."CostCenterRef", c."Name", c."Name2",
       c."Address 1", c."Address 2", c."Town", c."County", c."Post Code", c."Telephone No", h."FromDate",
       h."ToDate", v."Model", v."Make", v.DEPT_CODE, v."VehicleType" as VEHICLE_CATEGORY_TYPE, h.CURRENT_REG_NO,
       c."EMail" as email, v.STRIPPED_REG_NO, v.STRIPPED_CURRENT_REG_NO, c."Account No", c.account_ref as acc_ref,
       h."ClientNo" as "Client No", s."CashAccount_Nom_Code" as cashaccount_nom_code, h."Notes"
  from "Invoice Header" h
  left outer join "Client" c on c."Client No" = h."ClientNo"
  left outer join "Booking" b on b."Booking No" = h."BookingNo"
  left outer join "Vehicle" v on v."Registration No" = h.REGISTRATION_NO
  left outer join "Site Details" s on s."Site ID" = h."Site_ID"
 where h.INVOICE_ID in (**INVOICE_IDS**)
 order by h."Site_ID", h."InvoiceDate", h.INVOICE_ID
