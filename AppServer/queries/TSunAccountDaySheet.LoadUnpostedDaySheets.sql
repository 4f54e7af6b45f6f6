-- resolve_table: Banking Header
-- resolve_keys: Banking Sheet Ref
-- dev_completed: -1
-- Day sheets not yet exported to the accounts package, with the totals the export writes.
select "Banking Sheet Ref", "Date", "Time", "Site ID", "Cash Cust Invs Posted", "Acc Cust Invs Posted", "Posted To Acc Date",
       payments_posted as PAYMENTS_POSTED, EXPORT_FILE_NAME, "RentalTotal", "SubTotal", "VatAmount", "GrossTotal", "TotalPayment",
       "TotalHeldDeposit"
  from "Banking Header"
 where (coalesce("Cash Cust Invs Posted", 0) = 0 or coalesce("Acc Cust Invs Posted", 0) = 0 or coalesce(payments_posted, 0) = 0)
 order by "Date", "Banking Sheet Ref"
