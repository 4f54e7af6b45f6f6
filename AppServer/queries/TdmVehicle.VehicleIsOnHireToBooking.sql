select "BookingNo" from "BookVehicle"
 where "RegistrationNo" = :iRegNo and "Status" = 'ON HIRE'
 order by "BookingNo"
