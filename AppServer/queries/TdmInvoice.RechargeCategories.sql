-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
select RECHARGE_CATEGORY_ID, RECHARGE_CATEGORY_NAME from recharge_category order by RECHARGE_CATEGORY_NAME
