-- resolve_table: RESOURCE_AVAILABILITY
-- resolve_keys: RESOURCE_AVAILABILITY_PKEY
select * from RESOURCE_AVAILABILITY where 1 = 0
