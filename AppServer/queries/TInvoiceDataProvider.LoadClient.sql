-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
select * from "Client" where "Client No" = :ClientNo
