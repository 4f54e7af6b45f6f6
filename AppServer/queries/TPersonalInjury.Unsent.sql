-- resolve_table: PERSONAL_INJURY_CLAIM
-- resolve_keys: PERSONAL_INJURY_CLAIM_PKEY
-- dev_completed: -1
-- The claims stored but not yet accepted by the claim service, oldest first.
select PERSONAL_INJURY_CLAIM_PKEY from PERSONAL_INJURY_CLAIM where SYSTEM_STATUS = 1 order by CLAIM_DATE, PERSONAL_INJURY_CLAIM_PKEY
