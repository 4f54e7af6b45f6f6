-- dev_completed: -1
-- The secondary fuel type of the vehicle a check-in sheet is for.
select "Registration No", SECONDARY_FUEL_TYPE as secondary_fuel_type from "Vehicle" where "Registration No" = :pRegistrationNo
