-- resolve_table: Vehicle
-- resolve_keys: Vehicle Stock Code
select * from "Vehicle" where CURRENT_REG_NO = :iCurrentRegNo
