-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- A vehicle's details for a green card application, by registration.
select v."Registration No" as reg_no, trim(coalesce(v."Make", '') || ' ' || coalesce(v."Model", '')) as make_model, coalesce(v.GVW, 0) as gvw, coalesce(v.VEHICLE_YEAR, 0) as yr from "Vehicle" v where v."Registration No" = :RegistrationNo
