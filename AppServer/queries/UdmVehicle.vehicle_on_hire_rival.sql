select bv."BookingNo" from "BookVehicle" bv
  join "Booking" b on b."Booking No" = bv."BookingNo"
 where bv."RegistrationNo" = :iRegNo and bv."Status" = 'ON HIRE' and b.RIVAL_INSURANCE <> 0
