-- resolve_table: demo_items
-- resolve_keys: item_pkey
-- dev_completed: -1
select * from demo_items where owner_pkey = :owner_pkey order by item_pkey
