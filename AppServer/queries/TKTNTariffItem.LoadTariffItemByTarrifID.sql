-- resolve_table: TARIFF_ITEM
-- resolve_keys: TARIFF_ITEM_PKEY
-- dev_completed: -1
select * from TARIFF_ITEM where TARIFF_RATE_CARD_PKEY = :TARIFF_RATE_CARD_PKEY order by DESC_ITEM_PKEY, ACRISS_GROUP_PKEY
