-- resolve_table: PERSONAL_INJURY_CLAIM
-- resolve_keys: PERSONAL_INJURY_CLAIM_PKEY
-- dev_completed: -1
select * from PERSONAL_INJURY_CLAIM where PERSONAL_INJURY_CLAIM_PKEY = :PKEY
