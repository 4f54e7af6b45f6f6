-- resolve_table: IMAGES
-- resolve_keys: IMAGE_ID
-- dev_completed: -1
select * from IMAGES where RELATED_ITEM_TYPE = :RELATED_ITEM_TYPE
