-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select * from (select v."Registration No", v.CURRENT_REG_NO, v."Current Site", sd."Site Name", vs."Status", v."Group", v."Make", v."Model", v."Entry Date", v."Vehicle Stock Code"
  from "Vehicle" v
  inner join "Vehicle Stats" vs on vs."Registration No" = v."Registration No"
  left outer join "Site Details" sd on sd."Site ID" = v."Current Site") vehicles
  order by CURRENT_REG_NO
