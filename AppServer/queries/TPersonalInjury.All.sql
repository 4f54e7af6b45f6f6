-- resolve_table: PERSONAL_INJURY_CLAIM
-- resolve_keys: PERSONAL_INJURY_CLAIM_PKEY
-- dev_completed: -1
-- The claim rows, opened so that a new claim can be appended: only the field layout is read.
select * from PERSONAL_INJURY_CLAIM where 1 = 0
