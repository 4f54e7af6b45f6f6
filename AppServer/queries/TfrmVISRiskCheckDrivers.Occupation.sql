-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The occupations the insurance scheme knows, for the driver validation window.
select o.INSURANCE_OCCUPATION_PKEY, o.OCCUPATION from INSURANCE_OCCUPATION o order by o.OCCUPATION
