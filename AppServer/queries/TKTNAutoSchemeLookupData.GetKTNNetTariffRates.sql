-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
select tariff_rate_pkey as KTN_SCHEME_NET_RATES, name as NET_RATE_NAME from tariff_rate order by name
