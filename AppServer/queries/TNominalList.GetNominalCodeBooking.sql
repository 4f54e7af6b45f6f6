-- dev_completed: -1
-- A booking's contract kind and its latest vehicle.
select b.CONTRACTHIRE as contracthire, b."Use_Client_INS", bv."RegistrationNo"
from "Booking" b left outer join "BookVehicle" bv on bv."BookingNo" = b."Booking No"
where b."Booking No" = :BookingNo
order by bv."SeqNo" desc, bv."BKVeh" desc
