-- resolve_table: Payment
-- resolve_keys: Receipt No
-- dev_completed: -1
select * from "Payment" where "Receipt No" = :pReceiptNo
