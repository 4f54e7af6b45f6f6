-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select p."Receipt No", p."Type", p."Status", p."Method of Payment", p."Date", pa."Payment", p.ITEM_CATEGORY_ID, p."Paid On",
       pa.invoice_id, '' as deferred
  from "Payment Assignment" pa
  join "Payment" p on p."Receipt No" = pa."Receipt No"
  left join "Invoice Header" ih on ih.INVOICE_ID = pa.invoice_id
 where pa."Booking No" = :PBKNO
   and (pa.invoice_id is null or pa.invoice_id = '' or ih.INVOICE_ID is null or ih."Type" not in (10, 12))
union all
select d."Receipt No", d."Type", d."Status", d."Method of Payment", d."Date", da."Payment", d.ITEM_CATEGORY_ID, d."Paid On",
       da.invoice_id, '*' as deferred
  from "DeferredPayment Assignment" da
  join "DeferredPayment" d on d."Receipt No" = da."Receipt No"
 where da."Booking No" = :PBKNO
 order by 8
