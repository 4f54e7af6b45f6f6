-- resolve_table: TARIFF
-- resolve_keys: Tariff_No
-- dev_completed: -1
-- The tariffs a tariff may depend on: the others of its template.
select * from TARIFF where Tariff_No <> :iTariffNo and Tmpl_Ref = :iTemplateID order by "Rate", "Group"
