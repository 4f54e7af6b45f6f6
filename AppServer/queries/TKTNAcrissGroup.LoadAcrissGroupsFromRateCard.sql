-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
select a.ACRISS_CODE_PKEY, a.ACRISS_GROUP_PKEY, a.ACRISS_CODE, a.DESCRIPTION, a.HOI_MIN_AGE,
       a.HOI_YOUNG_DRIVER_AGE, a.HOI_MAX_AGE, a.HOI_LOWER_AGE, a.AVAILABILITY_TYPE,
       (select list(g."Group", ', ') from "Group" g where g.ACRISS_GROUP_PKEY = a.ACRISS_GROUP_PKEY) as ASSIGNED_QUORVEL_GROUP
  from ACRISS_CODE a
 where a.ACRISS_GROUP_PKEY in (select i.ACRISS_GROUP_PKEY from TARIFF_ITEM i where i.TARIFF_RATE_CARD_PKEY = :TARIFF_RATE_CARD_PKEY)
 order by a.ACRISS_GROUP_PKEY
