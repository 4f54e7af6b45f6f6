-- dev_completed: -1
-- Every combination the custom mapping needs a row for: each site in use, each contract type
-- (0 unknown, 1 contract hire, 2 the client's own insurance, 3 the hire company's insurance)
-- and each vehicle category type.
select s."Site ID", ct.ID, vct.CATEGORY_TYPE as VEHICLE_CATEGORY_TYPE_ID
from "Site Details" s
cross join (select 0 as ID union all select 1 as ID union all select 2 as ID union all select 3 as ID) ct
cross join VEHICLE_CATEGORY_TYPE vct
where coalesce(s.ARCHIVED, 0) = 0
order by s."Site ID", ct.ID, vct.CATEGORY_TYPE
