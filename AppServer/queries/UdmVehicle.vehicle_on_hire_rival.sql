select bv."BookingNo" from "BookVehicle" bv
  join "Booking" b on b."BookingNo" = bv."BookingNo"
 where bv."RegistrationNo" = :iRegNo and bv."Status" = 'ON HIRE' and b.RIVAL_INSURANCE <> 0
