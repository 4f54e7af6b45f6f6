-- resolve_table: Client Insurance
-- resolve_keys: Client No
-- dev_completed: -1
select * from "Client Insurance" where "Client No" = :iClientNo
