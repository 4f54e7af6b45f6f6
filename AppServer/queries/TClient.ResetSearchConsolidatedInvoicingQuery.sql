-- resolve_table: Client
-- resolve_keys: Client No
select "Client No", "Client Type", "Name", "Name2", "Account No", "Contact Address1", "Contact Town", "Contact Post Code", "EMail", CONSOLIDATED_INVOICING_ENABLED from "Client" where CONSOLIDATED_INVOICING_ENABLED <> 0 order by "Name"
