-- resolve_table: BOOKINGNOTESTYPE
-- resolve_keys: PKEY
-- dev_completed: -1
select PKEY, NOTESTYPE from BOOKINGNOTESTYPE order by NOTESTYPE
