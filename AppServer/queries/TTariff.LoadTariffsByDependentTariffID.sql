-- resolve_table: TARIFF
-- resolve_keys: Tariff_No
-- dev_completed: -1
select * from TARIFF where DEPENDENT_TARIFF_ID = :iTariffNo order by Tariff_No
