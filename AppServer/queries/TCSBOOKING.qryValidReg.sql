-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select "Registration No" from "Vehicle" where "Registration No" = :PREGNO
