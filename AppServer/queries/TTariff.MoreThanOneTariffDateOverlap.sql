-- dev_completed: -1
-- The other tariffs of the rate and group whose validity meets the given one; Null (or 0) is
-- open. The parameters come in the order the client gives them: key, rate, group, from, until.
select t.Tariff_No from TARIFF t
 where t.Tariff_No <> :iTariffNo and t."Rate" = :iRate and t."Group" = :iGroup
   and (coalesce(t.Valid_Until, 0) = 0 or coalesce(:iValidFrom, 0.0) = 0 or t.Valid_Until >= :iValidFrom)
   and (coalesce(t.Valid_From, 0) = 0 or coalesce(:iValidUntil, 0.0) = 0 or t.Valid_From <= :iValidUntil)
