-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
select distinct ad.ATTRIBUTE_DEFINITION_ID as FIELD_NAME, ad.ATTRIBUTE_NAME as DISPLAY_NAME, ad.GROUP_INDEX from ATTRIBUTE_DEFINITION ad inner join FILE_ATTACHMENT fa on fa.FILE_ATTACHMENT_TYPE_HDR_ID = ad.ENTITY_TYPE where fa.RELATED_ITEM_ID = :itemId and (ad.ATTRIBUTE_GROUP is null or ad.ATTRIBUTE_GROUP = 0) order by ad.GROUP_INDEX, ad.ATTRIBUTE_NAME
