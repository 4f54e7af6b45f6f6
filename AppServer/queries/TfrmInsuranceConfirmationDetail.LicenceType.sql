-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The types of driving licence, for the driver validation window.
select l.ID, l.DESCRIPTION from LICENCE_TYPE l order by l.ID
