-- resolve_table:
-- resolve_keys:
select count(*) as user_count from WEB_USER where upper(USERNAME) = upper(:iUserName) and (RELATED_ITEM_ID is null or RELATED_ITEM_ID <> :iClientNo)
