-- resolve_table: billing_configuration
-- resolve_keys: BILLING_CONFIGURATION_ID
-- dev_completed: -1
select * from billing_configuration where RELATED_ITEM_ID = :RelatedItemID and RELATED_ITEM_TYPE = :RelatedItemType
