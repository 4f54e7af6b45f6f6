-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
select count(*) as "COUNT" from ATTRIBUTE_VALUES where ATTRIBUTE_DEFINITION_ID = :ATTRIBUTE_DEFINITION_ID
