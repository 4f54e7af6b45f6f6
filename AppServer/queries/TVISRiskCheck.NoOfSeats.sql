-- resolve_table: Vehicle
-- resolve_keys: Vehicle Stock Code
-- dev_completed: -1
-- The vehicle's number of seats, which the insurance check can correct.
select v."Vehicle Stock Code", v.UPDATEDAT, v."Registration No", v."No_Passengers" from "Vehicle" v where v."Registration No" = :RegistrationNo
