-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
-- The invoice list; the list adds its criteria.
select ih.*, c."Name" as CLIENT_NAME from "Invoice Header" ih left join "Client" c on c."Client No" = ih."ClientNo"
