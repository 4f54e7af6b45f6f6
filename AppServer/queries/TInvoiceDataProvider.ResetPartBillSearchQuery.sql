-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
-- The interim bill list; the list adds its criteria.
select ih.*, c."Name" as CLIENT_NAME from "Invoice Header" ih left join "Client" c on c."Client No" = ih."ClientNo" where ih."Type" in (1, 99)
