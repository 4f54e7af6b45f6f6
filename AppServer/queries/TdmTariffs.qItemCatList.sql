-- resolve_table: ITEMCAT
-- resolve_keys: Category
-- dev_completed: -1
select Category, Description from ITEMCAT order by Category
