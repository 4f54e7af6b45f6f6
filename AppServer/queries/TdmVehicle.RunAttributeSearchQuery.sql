-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select distinct first :ARecordCount "Vehicle"."Vehicle Stock Code", "Vehicle"."Current Site", "Vehicle Stats"."Status", "Vehicle"."Registration No", "Vehicle".CURRENT_REG_NO, "Vehicle"."Base Site", "Vehicle"."Group", "Vehicle"."Make", "Vehicle"."Model", "Vehicle"."Fuel Type", "Vehicle"."Transmission", "Site Details"."Site Name", "Vehicle".CO2_EMISSIONS, "Vehicle Stats"."Miles to Date", "Vehicle Stats".LAST_MILEAGE_CHECK as last_mileage_check, "Vehicle"."Road Tax Expiry", "Vehicle"."MOT Due", "Vehicle"."Next Service Date", "Vehicle"."Next Service Miles", "Vehicle"."Exit Date", "Vehicle"."Exit Mileage", "Vehicle"."Entry Date", "Vehicle"."Actual Exit Date", "Vehicle"."Tacho Inspection Date", ("Vehicle"."Next Service Miles" - "Vehicle Stats"."Miles to Date") as SERVICE_DUE_IN_MILES, "Vehicle"."FleetID", "Vehicle"."Colour", "Vehicle".FRIDGE_INSPECTION_DATE, "Vehicle".LOLER_EXPIRY_DATE, "Vehicle".WEIGHT_TEST_DATE, "Vehicle".STRIPPED_REG_NO as stripped_reg_no, "Vehicle".STRIPPED_CURRENT_REG_NO as stripped_current_reg_no, VEHICLES_FOR_SALE.STATE as SALE_STATE, "Vehicle".CO2_MANUFACTURER as co2_manufacturer, "Vehicle".P11D, "Vehicle".NEXT_INSPECTION_DATE as next_inspection_date, "Vehicle"."Chassis No", "Vehicle".RPC_EXPIRY, "Vehicle".TAIL_LIFT_EXPIRY, "Vehicle"."Warrenty Expiry", "Vehicle"."Registration Date", "Vehicle".DISTANCE_IN_KMS, "Vehicle".RECOVERY_EXPIRY
  from "Vehicle"
  inner join "Vehicle Stats" on "Vehicle Stats"."Registration No" = "Vehicle"."Registration No"
  left outer join "Site Details" on "Site Details"."Site ID" = "Vehicle"."Current Site"
  left outer join "Vehicle_Maintenence" on "Vehicle_Maintenence"."Registration No" = "Vehicle"."Registration No"
  left outer join VEHICLES_FOR_SALE on VEHICLES_FOR_SALE.VEHICLE_ID = "Vehicle"."Vehicle Stock Code"
  where "Vehicle"."Vehicle Stock Code" in (select ENTITY_ID from ATTRIBUTE_VALUES <%ATTRIBUTE_VALUES_WHERCLAUSE%>)
  order by "Vehicle"."Current Site", "Vehicle"."Group"
