-- query_name: TInspectableItem.LoadVehicleCategoryType
-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select vc.CATEGORY_TYPE as VEHICLE_CATEGORY_TYPE_ID, v.MAKE_MODEL_PKEY
  from "Vehicle" v
  left outer join "Group" g on g."Group" = v."Group"
  left outer join VEH_CATEGORY vc on vc.VEH_CATEGORY_PKEY = g."Category ID"
 where v."Registration No" = :REGISTRATION_NO
