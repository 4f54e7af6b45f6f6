-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select count(*) as note_count from notes_history where entity_name = 'BOOKING' and entity_pkey = :bookno
