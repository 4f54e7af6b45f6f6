-- resolve_table: LIST_ASSIGNMENT
-- resolve_keys: LIST_ASSIGMENT_ID
-- dev_completed: -1
select * from LIST_ASSIGNMENT where RELATED_ITEM_TYPE = :RELATED_ITEM_TYPE
