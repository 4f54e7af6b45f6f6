-- resolve_table: FILE_ATTACHMENT
-- resolve_keys: FILE_ATTACHMENT_ID
-- dev_completed: -1
select * from FILE_ATTACHMENT where RELATED_ITEM_ID = :itemId and RELATED_ITEM_TYPE = :itemType order by FILE_ATTACHMENT_NAME
