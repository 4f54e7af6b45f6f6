-- resolve_table: FUEL_PRICE
-- resolve_keys: FUEL_PRICE_ID
-- dev_completed: -1
select * from FUEL_PRICE where CLIENT_PKEY = :client_pkey order by FUEL_ID
