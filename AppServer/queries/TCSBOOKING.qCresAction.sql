-- resolve_table: BOOK_CRES_ACTION
-- resolve_keys: BOOKCRESID
-- dev_completed: -1
select * from BOOK_CRES_ACTION where 1 = 2
