-- resolve_table: FILE_ATTACHMENT_TYPE_HDR
-- resolve_keys: FILE_ATTACHMENT_TYPE_HDR_ID
-- dev_completed: -1
select * from FILE_ATTACHMENT_TYPE_HDR order by FILE_ATTACHMENT_TYPE_NAME
