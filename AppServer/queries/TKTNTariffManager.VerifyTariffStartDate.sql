-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
-- Only published cards clash: a card saved before it is published is not counted against itself.
select count(*) as RATE_CARD_COUNT from TARIFF_RATE_CARD where START_DATE = :START_DATE and TARIFF_RATE_PKEY = :TARIFF_RATE_PKEY and REGION_ID = :REGION_ID and TARIFF_PUBLISHED = -1
