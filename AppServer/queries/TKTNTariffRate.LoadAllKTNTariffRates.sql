-- resolve_table: tariff_rate
-- resolve_keys: tariff_rate_pkey
-- dev_completed: -1
select tariff_rate_pkey as TARIFF_RATE_PKEY, name as NAME from tariff_rate order by name
