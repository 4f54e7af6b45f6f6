-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- Marks invoices posted; the client adds the condition that names them.
update "Invoice Header" set "Invs Posted" = -1, POST_TO_ACCOUNTS_TS = CURRENT_TIMESTAMP
