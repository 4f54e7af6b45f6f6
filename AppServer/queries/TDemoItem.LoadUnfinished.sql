-- resolve_table: demo_items
-- resolve_keys: item_pkey
-- dev_completed: 0
select * from demo_items where item_pkey = :item_pkey and localtimestamp > start_date
