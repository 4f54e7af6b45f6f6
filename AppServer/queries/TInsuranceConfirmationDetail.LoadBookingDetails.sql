-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The booking as the insurance scheme is asked about it, for one registration: the payment method (1 Account/BACS for a client with an account, 2 Card for a booking with a card on file, else 0 until chosen), the vehicle's number of seats and the scheme's vehicle type 1 (car) unless the vehicle says otherwise.
select b."Booking No", case when coalesce(c."Account No", '') <> '' then 1 when exists (select 1 from CREDIT_CARD k where k.BOOKING_NO = b."Booking No") then 2 else 0 end as payment_method, coalesce((select max(v."No_Passengers") from "Vehicle" v where v."Registration No" = :RegistrationNo), 0) as number_of_seats, 1 as vehicle_type from "Booking" b left join "Client" c on c."Client No" = b."Client No" where b."Booking No" = :BookingNo
