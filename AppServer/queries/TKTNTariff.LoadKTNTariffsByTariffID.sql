-- resolve_table: TARIFF_RATE_CARD
-- resolve_keys: TARIFF_RATE_CARD_PKEY
-- dev_completed: -1
select * from TARIFF_RATE_CARD where TARIFF_RATE_CARD_PKEY = :TARIFF_RATE_CARD_PKEY
