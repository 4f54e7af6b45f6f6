-- query_name: TInspectableItem.Load
-- resolve_table: INSPECTABLE_ITEM
-- resolve_keys: INSPECTABLE_ITEM_ID
-- dev_completed: -1
select * from INSPECTABLE_ITEM where ENTITY_NAME = :ENTITY_NAME and coalesce(ENTITY_ID, '') = :ENTITY_ID
