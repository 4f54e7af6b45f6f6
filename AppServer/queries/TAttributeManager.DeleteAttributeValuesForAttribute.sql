-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
delete from ATTRIBUTE_VALUES where ATTRIBUTE_DEFINITION_ID = :ATTRIBUTE_DEFINITION_ID
