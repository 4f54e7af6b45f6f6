-- resolve_table:
-- resolve_keys:
select c."Source Abrev" as abbrev, (select count(*) from "Booking" b where b."Client No" = c."Client No" and b."Status" not in ('ENQUIRY', 'CANCELLED')) as booking_count from "Client" c where c."Client No" = :iClientNo
