-- resolve_table: Vehicle Stats
-- resolve_keys: Registration No
select vs.* from "Vehicle Stats" vs
  join "Vehicle" v on v."Registration No" = vs."Registration No"
 where v."Vehicle Stock Code" = :iVehicleID
