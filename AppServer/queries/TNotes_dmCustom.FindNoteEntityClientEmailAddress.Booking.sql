select c."EMail" from "Booking" b join "Client" c on c."Client No" = b."Client No" where b."Booking No" = :booking_no
