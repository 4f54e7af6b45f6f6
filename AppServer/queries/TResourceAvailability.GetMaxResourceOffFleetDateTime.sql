select top 1 END_DT from RESOURCE_AVAILABILITY
 where RESOURCE_PKEY = :iResource and RESOURCE_AVAILABILITY_TYPE_PKEY = :iType
 order by START_DT desc
