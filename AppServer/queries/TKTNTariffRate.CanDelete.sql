-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
select count(*) as RATE_CARD_COUNT from TARIFF_RATE_CARD where TARIFF_RATE_PKEY = :TARIFF_RATE_PKEY
