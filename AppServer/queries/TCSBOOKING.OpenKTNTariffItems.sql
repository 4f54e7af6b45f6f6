-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select ti.DESC_ITEM_PKEY as Item_Ref, d.Description, d.Editable, ti.DEFAULT_ITEM as Default_Required, CAST(0 AS INTEGER) as MAX_ITEMS,
       CAST(0 AS SMALLINT) as Include
  from TARIFF_ITEM ti
  join DESCITEM d on d.Item_Ref = ti.DESC_ITEM_PKEY
 where ti.TARIFF_RATE_CARD_PKEY = :TARNO
 order by ti.DESC_ITEM_PKEY
