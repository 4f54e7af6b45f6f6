-- resolve_table: ATTRIBUTE_DEFINITION
-- resolve_keys: ATTRIBUTE_DEFINITION_ID
-- dev_completed: -1
select * from ATTRIBUTE_DEFINITION where ENTITY_TYPE = :ENTITY_TYPE order by GROUP_INDEX
