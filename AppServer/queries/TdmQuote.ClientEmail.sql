-- resolve_table: Client
-- resolve_keys: Client No
-- dev_completed: -1
-- The e-mail address of a client, stored back when the quote e-mail's user asks for it.
select "Client No", "EMail" from "Client" where "Client No" = :pClientNo
