-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The booking's additional drivers that have a client.
select ad."Client No", c."Name2", c."Name"
  from "Additional Driver" ad
  join "Client" c on c."Client No" = ad."Client No"
 where ad."Booking No" = :BOOKING_NO
 order by ad."AddDrv No"
