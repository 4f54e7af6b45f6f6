-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- Every driver of the booking, the primary first: the hirer when the hirer drives, then the additional drivers given a client, the one marked primary first.
select d.client_no from (select b."Client No" as client_no, 0 as driver_order, '' as driver_key from "Booking" b where b."Booking No" = :BookingNo and b."Client Not Driver" <> -1 and coalesce(b."Client No", '') <> '' union all select a."Client No" as client_no, case when a."PrimaryDriver" = -1 then 1 else 2 end as driver_order, a."AddDrv No" as driver_key from "Additional Driver" a where a."Booking No" = :BookingNo and coalesce(a."Client No", '') <> '') d order by d.driver_order, d.driver_key
