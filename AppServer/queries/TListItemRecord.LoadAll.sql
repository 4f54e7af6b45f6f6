-- resolve_table: LIST_ITEMS
-- resolve_keys: LIST_ITEM_ID
-- dev_completed: -1
select * from LIST_ITEMS order by LIST_ID, LIST_ORDER
