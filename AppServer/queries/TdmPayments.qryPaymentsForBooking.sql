-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select pa."Payment Assignment No", pa."Receipt No", pa."Booking No", p."Type", p."Status", p."Client No", p."Date",
       p."Method of Payment", p."Card No", p."Authorisation Code", p."Payment", p."Paid On", p."Banking Sheet Ref",
       p."Posted_to_Accounts", p.CREDIT_CARD_ID, p."Taken at Site",
       case when p.ONLINE_PAYMENT = -1 then 'Yes' else 'No' end as online_payment, p.ITEM_CATEGORY_ID, ih."InvoiceNo"
  from "Payment Assignment" pa
  join "Payment" p on p."Receipt No" = pa."Receipt No"
  left join "Invoice Header" ih on ih.INVOICE_ID = pa.invoice_id
 where pa."Booking No" = :pOwner
union all
select pa."Payment Assignment No", pa."Receipt No", pa."Booking No", 'DEFERRED' as "Type", p."Status", p."Client No", p."Date",
       p."Method of Payment", p."Card No", p."Authorisation Code", p."Payment", p."Paid On", p."Banking Sheet Ref",
       p."Posted_to_Accounts", p.CREDIT_CARD_ID, p."Taken at Site",
       case when p.ONLINE_PAYMENT = -1 then 'Yes' else 'No' end as online_payment, p.ITEM_CATEGORY_ID, '' as "InvoiceNo"
  from "DeferredPayment Assignment" pa
  join "DeferredPayment" p on p."Receipt No" = pa."Receipt No"
 where pa."Booking No" = :pDeferredOwner
 order by 7 desc
