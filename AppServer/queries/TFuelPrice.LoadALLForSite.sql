-- resolve_table: FUEL_PRICE
-- resolve_keys: FUEL_PRICE_ID
-- dev_completed: -1
select * from FUEL_PRICE where CLIENT_PKEY is null order by FUEL_ID, SITE_ID
