-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The open tasks (notes with an action date whose status is not COMPLETED), with their note type and
-- whether they are overdue. The text ends inside its WHERE: the caller appends the target sites
-- and, for one day, the day.
/*2000*/ select nh.notes_history_pkey, nh.reference_no, nh.NOTE_STATUS, nh.ACTION_DATETIME, nt.note_type as notestype, nh.entity_pkey as entity_no, nh.entity_name, nh.entity_pkey, nh.note, nh.ASSIGNED_TO_USER_ID, nh.secuserdefs_pkey, nh.dateentered, case when nh.ACTION_DATETIME < CURRENT_TIMESTAMP then -1 else 0 end as overdue, nh.target_hire_company_id from notes_history nh left outer join notes_history_type nt on nt.notes_history_type_pkey = nh.notes_history_type_pkey where (nh.ACTION_DATETIME is not null) and ((nh.NOTE_STATUS is null) or (upper(nh.NOTE_STATUS) <> 'COMPLETED'))
