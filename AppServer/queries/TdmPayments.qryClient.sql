-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select "Client No", "Name", "Account No" from "Client" where "Client No" = :pClientNo
