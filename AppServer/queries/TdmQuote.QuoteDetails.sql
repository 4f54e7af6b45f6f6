-- dev_completed: -1
-- The quote of a booking as its e-mail shows it: the booking, its client, its first vehicle
-- row and its invoice site.
select b."Rental No", b."Required CO Date", b."Required CO Time", b."Required CI Date", b."Required CI Time", b."Booking No",
       b."Order Ref", b."Source Abrev", b."Comments", b."Required Group", b."InvoiceSite", b."Rental Total", b."Gross Total",
       b."Fuel_Net", b."Less Amount", b."CResBooking",
       c."Client Type", c."Name", c."Name2", c."Title", c."Client No", c."EMail",
       v."RegistrationNo", v."Delivery Comments", v."Collection Comments", v."PUSite", v."ReturnSite",
       s."Address 1", s."Address 2", s."Address 3", s."Address 4", s."Address 5", s."Telephone No", s."Fax No",
       s.SPECIAL_DETAILS, s."Contact Name"
from "Booking" b
left join "Client" c on c."Client No" = b."Client No"
left join "BookVehicle" v on v."BookingNo" = b."Booking No" and v."SeqNo" = 1
left join "Site Details" s on s."Site ID" = b."InvoiceSite"
where b."Booking No" = :pBookingNo
