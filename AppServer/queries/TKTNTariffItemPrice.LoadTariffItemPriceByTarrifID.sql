-- resolve_table: TARIFF_ITEM_PRICE
-- resolve_keys: TARIFF_ITEM_PRICE_PKEY
-- dev_completed: -1
select p.* from TARIFF_ITEM_PRICE p inner join TARIFF_ITEM i on i.TARIFF_ITEM_PKEY = p.TARIFF_ITEM_PKEY where i.TARIFF_RATE_CARD_PKEY = :TARIFF_RATE_CARD_PKEY order by p.TARIFF_ITEM_PKEY, p.START_PERIOD
