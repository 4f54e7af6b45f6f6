-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
-- The gross of the invoice's lines whose chargeable item belongs to the insurance category.
select coalesce(sum(ii."GrossTotal"), 0) as INSURANCE_CHARGE
  from "Invoice Item" ii join DESCITEM d on d.Item_Ref = ii."Item_Ref"
 where ii."InvoiceNo" = :InvoiceId and d.Category = :CategoryId
