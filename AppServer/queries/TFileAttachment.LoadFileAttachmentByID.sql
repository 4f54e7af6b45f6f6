-- resolve_table: FILE_ATTACHMENT
-- resolve_keys: FILE_ATTACHMENT_ID
-- dev_completed: -1
select * from FILE_ATTACHMENT where FILE_ATTACHMENT_ID = :fileAttachmentId
