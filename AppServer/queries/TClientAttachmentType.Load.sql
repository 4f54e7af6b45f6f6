-- resolve_table: CLIENT_ATTACHMENT_TYPE
-- resolve_keys: CLIENT_ATTACHMENT_TYPE_ID
-- dev_completed: -1
select * from CLIENT_ATTACHMENT_TYPE order by CLIENT_ATTACHMENT_TYPE_NAME
