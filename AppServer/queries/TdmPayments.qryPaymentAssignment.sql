-- resolve_table: Payment Assignment
-- resolve_keys: Payment Assignment No
-- dev_completed: -1
select * from "Payment Assignment" where "Payment Assignment No" = :pAssignmentNo
