-- resolve_table: demo_items
-- resolve_keys: item_pkey
-- dev_completed: -1
select * from demo_items where item_pkey = :item_pkey
