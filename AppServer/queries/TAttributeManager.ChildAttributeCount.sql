-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
select count(*) as "COUNT" from ATTRIBUTE_DEFINITION where PARENT_GROUP_ID = :PARENT_GROUP_ID
