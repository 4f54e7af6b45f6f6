-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
select av.ATTRIBUTE_VALUE from ATTRIBUTE_VALUES av join LIST_ASSIGNMENT la on la.RELATED_ITEM_ID = av.ATTRIBUTE_DEFINITION_ID and la.RELATED_ITEM_TYPE = 'ATTRIBUTE' where la.LIST_ID = :LIST_ID
