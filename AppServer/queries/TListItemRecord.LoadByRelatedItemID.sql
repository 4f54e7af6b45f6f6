-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
select i.LIST_ITEM_ID, i.LIST_ID, i.LIST_ITEM_VALUE, i.LIST_ORDER, a.RELATED_ITEM_ID
  from LIST_ITEMS i inner join LIST_ASSIGNMENT a on a.LIST_ID = i.LIST_ID
  where a.RELATED_ITEM_TYPE = :RELATED_ITEM_TYPE
  order by a.RELATED_ITEM_ID, i.LIST_ORDER
