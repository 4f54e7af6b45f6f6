-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The day sheets from the cut-off date, with one invoice and one payment of each sheet (empty when it has none);
-- a sheet is posted to the accounts when both its invoice flags are.
select h."Banking Sheet Ref", h."Date", h."Time", h."Site ID", h."Cash Cust Invs Posted", h."Acc Cust Invs Posted",
       h."Posted To Acc Date", h.payments_posted as PAYMENTS_POSTED,
       case when coalesce(h."Cash Cust Invs Posted", 0) <> 0 and coalesce(h."Acc Cust Invs Posted", 0) <> 0 then 'Yes' else 'No' end
         as "Posted to Accounts",
       (select min(i.INVOICE_ID) from "Invoice Header" i where i."Cash Sheet Id" = h."Banking Sheet Ref") as INVOICE_COUNT,
       (select min(p."Receipt No") from "Payment" p where p."Banking Sheet Ref" = h."Banking Sheet Ref") as PAYMENT_COUNT
  from "Banking Header" h
 where h."Date" >= :pCutoffDate
