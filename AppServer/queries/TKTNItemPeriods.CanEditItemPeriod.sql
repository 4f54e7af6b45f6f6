-- query_name: TKTNSpecificPeriods.CanEditSpecificPeriod
-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
select count(*) as RATE_CARD_COUNT from TARIFF_RATE_CARD_SPECIFIC where TARIFF_ITEM_SPECIFIC_PKEY = :TARIFF_ITEM_SPECIFIC_PKEY
