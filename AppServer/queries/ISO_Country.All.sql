-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select c.*, c.COUNTRY_NAME as COMMON_NAME from ISO_COUNTRY c order by c.ISO_COUNTRY_PKEY
