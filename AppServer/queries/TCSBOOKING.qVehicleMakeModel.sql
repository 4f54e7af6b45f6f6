-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select v."Registration No" as reg_no, TRIM(COALESCE(v."Make", '') || ' ' || COALESCE(v."Model", '')) as make_model,
       vs.ESTIMATED_TRACKER_ODOMETER as estimated_tracker_odometer, v.TRACKER_FITTED as tracker_fitted
  from "Vehicle" v
  left join "Vehicle Stats" vs on vs."Registration No" = v."Registration No"
 where v."Registration No" = :reg_no
