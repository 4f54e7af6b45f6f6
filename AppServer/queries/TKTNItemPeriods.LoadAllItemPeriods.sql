-- query_name: TKTNSpecificPeriods.LoadAllSpecificPeriods
-- resolve_table: TARIFF_ITEM_SPECIFIC
-- resolve_keys: TARIFF_ITEM_SPECIFIC_PKEY
-- dev_completed: -1
select * from TARIFF_ITEM_SPECIFIC order by TITLE
