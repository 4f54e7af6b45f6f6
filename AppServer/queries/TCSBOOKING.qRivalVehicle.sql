-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select v."Registration No", vc.CATEGORY, vc.CATEGORY_TYPE
  from "Vehicle" v
  join "Group" g on g."Group" = v."Group"
  join VEH_CATEGORY vc on vc.VEH_CATEGORY_PKEY = g."Category ID"
 where v."Registration No" = :iRegNo
