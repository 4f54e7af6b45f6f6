-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
/*2*/ select distinct category from demo_items order by category
