-- resolve_table: Booking
-- resolve_keys: Booking No
-- dev_completed: -1
select b."Booking No", b."Client No", b."InvoiceSite", b."Fuel_Rate_Per_Litre", b."Status", b."Required CO Date",
       (select v."Fuel Type" from "BookVehicle" bv join "Vehicle" v on v."Registration No" = bv."RegistrationNo"
         where bv."BookingNo" = b."Booking No" order by bv."SeqNo" desc limit 1) as fuel_type
  from "Booking" b
