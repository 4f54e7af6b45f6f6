-- resolve_table: WEB_USER
-- resolve_keys: WEB_USER_ID
select * from WEB_USER where RELATED_ITEM_ID = :iRelatedItemID
