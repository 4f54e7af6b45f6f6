-- query_name: TKTNTariffSpecificPeriods.LoadTariffSpecificPeriodsForTariffID
-- resolve_table: TARIFF_RATE_CARD_SPECIFIC
-- resolve_keys: TARIFF_RATE_CARD_PKEY;TARIFF_ITEM_SPECIFIC_PKEY
-- dev_completed: -1
select * from TARIFF_RATE_CARD_SPECIFIC where TARIFF_RATE_CARD_PKEY = :TARIFF_RATE_CARD_PKEY
