-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
select count(*) as ATTACHMENT_COUNT from FILE_ATTACHMENT where RELATED_ITEM_ID = :itemId and RELATED_ITEM_TYPE = :itemType
