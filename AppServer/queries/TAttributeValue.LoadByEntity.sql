-- resolve_table: ATTRIBUTE_VALUES
-- resolve_keys: ATTRIBUTE_VALUE_ID
-- dev_completed: -1
select * from ATTRIBUTE_VALUES where ENTITY_ID = :ENTITY_ID and ENTITY_TYPE = :ENTITY_TYPE
