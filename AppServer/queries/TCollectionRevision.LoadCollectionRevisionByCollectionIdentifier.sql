-- resolve_table: collection_revision
-- resolve_keys: COLLECTION_REVISION_PKEY
-- dev_completed: -1
select * from collection_revision where COLLECTION_IDENTIFIER = :COLLECTION_IDENTIFIER
