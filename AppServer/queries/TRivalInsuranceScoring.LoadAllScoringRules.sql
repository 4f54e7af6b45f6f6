-- resolve_table: RIVAL_SCORING_RULE
-- resolve_keys: ID
-- dev_completed: -1
-- Every rule of the driver scoring scheme.
select r.ID, r.RULE_NAME, r.MIN_VALUE, r.MAX_VALUE, r.SCORE, r.ACTUAL_VALUE from RIVAL_SCORING_RULE r order by r.RULE_NAME, r.MIN_VALUE, r.ID
