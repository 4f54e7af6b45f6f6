-- resolve_table: notes_history
-- resolve_keys: notes_history_pkey
select * from notes_history where notes_history_pkey = :id
