-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- Deposits still held, by site and status; the client narrows the sites.
select p."Taken at Site", p."Status", pa."Booking No", p."Receipt No", p."Method of Payment", c."Name", p."Paid On", p."Payment",
       p."Type", b."Rental No"
  from "Payment" p
  join "Payment Assignment" pa on pa."Receipt No" = p."Receipt No"
  join "Booking" b on b."Booking No" = pa."Booking No"
  join "Client" c on c."Client No" = b."Client No"
 where upper(p."Type") = 'DEPOSIT' and upper(p."Status") = 'HELD'
 order by p."Taken at Site", p."Status"
