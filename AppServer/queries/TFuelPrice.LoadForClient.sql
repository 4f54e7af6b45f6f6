-- resolve_table: client_pkey order by FUEL_ID
-- resolve_keys: FUEL_PRICE:FUEL_PRICE_ID
-- dev_completed: -1
select * from FUEL_PRICE where CLIENT_PKEY = 
