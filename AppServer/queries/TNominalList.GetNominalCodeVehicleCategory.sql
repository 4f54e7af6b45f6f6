-- dev_completed: -1
-- The vehicle category type of a registration, through the vehicle's group and its category.
select vc.CATEGORY_TYPE as VEHICLE_CATEGORY_TYPE_ID, vct.DESCRIPTION as VEHICLE_CATEGORY_TYPE
from "Vehicle" v
join "Group" g on g."Group" = v."Group"
join VEH_CATEGORY vc on vc.VEH_CATEGORY_PKEY = g."Category ID"
left outer join VEHICLE_CATEGORY_TYPE vct on vct.CATEGORY_TYPE = vc.CATEGORY_TYPE
where v."Registration No" = :RegistrationNo
order by v."Vehicle Stock Code"
