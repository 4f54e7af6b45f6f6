-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
-- The lines of the booking's interim bills summed per chargeable item.
select ii."Item_Ref", sum(ii."NoOfItems") as "NoOfItems", sum(ii."NetTotal") as "NetTotal", sum(ii."VatAmount") as "VatAmount",
       sum(ii."GrossTotal") as "GrossTotal"
  from "Invoice Item" ii
  join "Invoice Header" ih on ih.INVOICE_ID = ii."InvoiceNo"
 where ih."BookingNo" = :BookingID and ih."Type" in (1, 13)
 group by ii."Item_Ref"
 order by ii."Item_Ref"
