-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select "Client No", "Account No", ENFORCE_CREDIT_CHECK, "Balance", "Credit Limit", BOOKED_TOTAL, ON_HIRE_TOTAL,
       INVOICED_NOT_POSTED, "On Hold"
  from "Account"
 where "Account No" = :pAccountNo
