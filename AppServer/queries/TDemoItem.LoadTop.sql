-- resolve_table: demo_items
-- resolve_keys: item_pkey
-- dev_completed: -1
/* 2 */ select * from demo_items order by item_pkey
