-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select bv."PUDate", bv."ReturnDate", "Booking"."Booking No", "Booking"."Status", c."Name", c."Name2", c."Title", c."Client Type",
       bv."RegistrationNo", bv."Lock Allocated Reg No"
  from "Booking"
  join (select v."BookingNo", v."RegistrationNo", v."Lock Allocated Reg No", v."PUDate", v."ReturnDate",
               CAST(v."PUDate" AS DATE) + CASE WHEN length(v."PUTime") = 5 AND substr(v."PUTime", 3, 1) = ':' AND substr(v."PUTime", 1, 1) BETWEEN '0' AND '2' AND substr(v."PUTime", 2, 1) BETWEEN '0' AND '9' AND substr(v."PUTime", 4, 1) BETWEEN '0' AND '5' AND substr(v."PUTime", 5, 1) BETWEEN '0' AND '9' THEN (CAST(substr(v."PUTime", 1, 2) AS INTEGER) * 60 + CAST(substr(v."PUTime", 4, 2) AS INTEGER)) / 1440.0 ELSE 0.375 END as pu_datetime,
               CAST(v."ReturnDate" AS DATE) + CASE WHEN length(v."ReturnTime") = 5 AND substr(v."ReturnTime", 3, 1) = ':' AND substr(v."ReturnTime", 1, 1) BETWEEN '0' AND '2' AND substr(v."ReturnTime", 2, 1) BETWEEN '0' AND '9' AND substr(v."ReturnTime", 4, 1) BETWEEN '0' AND '5' AND substr(v."ReturnTime", 5, 1) BETWEEN '0' AND '9' THEN (CAST(substr(v."ReturnTime", 1, 2) AS INTEGER) * 60 + CAST(substr(v."ReturnTime", 4, 2) AS INTEGER)) / 1440.0 ELSE 0.375 END as ret_datetime
          from "BookVehicle" v) bv on bv."BookingNo" = "Booking"."Booking No"
  left join "Client" c on c."Client No" = "Booking"."Client No"
 where (bv.ret_datetime > :ipickup_dt and bv.pu_datetime < :ireturn_dt) and ("Booking"."Booking No" <> :i_booking_no) AND (bv."RegistrationNo" = :i_reg_no)
   AND ("Booking"."Status" in ('BOOKING', 'OVERDUE_PU', 'CHECKING OUT', 'ON HIRE', 'OVERDUE_CI', 'CENTRAL', 'UNCONFIRMED'))
 order by bv."PUDate"
