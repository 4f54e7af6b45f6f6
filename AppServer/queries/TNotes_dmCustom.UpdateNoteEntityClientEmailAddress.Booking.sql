update "Client" set "EMail" = :email where "Client No" = (select b."Client No" from "Booking" b where b."Booking No" = :booking_no)
