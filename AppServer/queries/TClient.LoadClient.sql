-- resolve_table: Client
-- resolve_keys: Client No
select * from "Client" where "Client No" = :iClientNo
