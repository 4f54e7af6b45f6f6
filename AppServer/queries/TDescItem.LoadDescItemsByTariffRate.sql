-- resolve_table: DESCITEM
-- resolve_keys: Item_Ref
-- dev_completed: -1
select d.* from DESCITEM d
 where d.Item_Ref in (select c.Item_Ref from TARCELL c join TARIFF t on t.Tariff_No = c.Tariff_No where t."Rate" = :iRate)
 order by d.Item_Ref
