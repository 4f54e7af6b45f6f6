-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
select DESCITEM_PKEY, KTN_ITEM_CODE from KTN_ITEM_MAPPING order by DESCITEM_PKEY
