-- resolve_table: ATTRIBUTE_DEFINITION
-- resolve_keys: ATTRIBUTE_DEFINITION_ID
-- dev_completed: -1
select * from ATTRIBUTE_DEFINITION order by ENTITY_TYPE, GROUP_INDEX
