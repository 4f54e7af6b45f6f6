-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The lines of a consolidated invoice's component invoices, each with its component's vehicle.
select i."Item_Ref", i."Description", i."NoOfItems", i."NetPerItem", i."NetTotal", i."VatAmount", i."VATRate",
       d.Description as item_ref_desc, h.REGISTRATION_NO, h.CURRENT_REG_NO, h."BookingNo",
       h."BookingNo" as "Booking No", h."FromDate", h."ToDate", v."Model", v."Make", v.STRIPPED_REG_NO,
       v.STRIPPED_CURRENT_REG_NO
  from "Invoice Header" h
  join "Invoice Item" i on i."InvoiceNo" = h.INVOICE_ID
  left outer join DESCITEM d on d.Item_Ref = i."Item_Ref"
  left outer join "Vehicle" v on v."Registration No" = h.REGISTRATION_NO
 where h.RELATED_ITEM_ID = :CONSOLIDATED_INVOICE_ID
 order by h."InvoiceDate", h.INVOICE_ID, i."InvoiceItem"
