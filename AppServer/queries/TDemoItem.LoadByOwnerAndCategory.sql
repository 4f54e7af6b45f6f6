-- resolve_table: demo_items
-- resolve_keys: item_pkey
-- dev_completed: -1
select * from demo_items
where (:powner_pkey is null or owner_pkey = :powner_pkey) and category = :category and quantity >= :min_qty
order by item_pkey
