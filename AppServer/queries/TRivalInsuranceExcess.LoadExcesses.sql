-- resolve_table: RIVAL_EXCESS_BAND
-- resolve_keys: ID
-- dev_completed: -1
-- Every excess band of the driver scoring scheme.
select b.ID, b.MIN_VALUE, b.MAX_VALUE, b.DAMAGE_EXCESS, b.THEFT_EXCESS, b.CDW from RIVAL_EXCESS_BAND b order by b.CDW, b.MIN_VALUE, b.ID
