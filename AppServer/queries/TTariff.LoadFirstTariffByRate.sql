-- resolve_table: TARIFF
-- resolve_keys: Tariff_No
-- dev_completed: -1
/* 1 */ select * from TARIFF where "Rate" = :iRate order by Tariff_No
