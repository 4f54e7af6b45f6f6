-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select bv."PUDate", bv."ReturnDate", b."Booking No", c."Name", c."Name2", c."Title", c."Client Type", bv."RegistrationNo", bv."Lock Allocated Reg No"
  from (select v.*,
               v."PUDate" + (coalesce(cast(nullif(substring(v."PUTime" from 1 for 2), '') as integer), 0) * 60
                             + coalesce(cast(nullif(substring(v."PUTime" from 4 for 2), '') as integer), 0)) / 1440.0 as pu_datetime,
               v."ReturnDate" + (coalesce(cast(nullif(substring(v."ReturnTime" from 1 for 2), '') as integer), 0) * 60
                                 + coalesce(cast(nullif(substring(v."ReturnTime" from 4 for 2), '') as integer), 0)) / 1440.0 as ret_datetime
          from "BookVehicle" v) bv
  join "Booking" b on b."Booking No" = bv."BookingNo"
  left join "Client" c on c."Client No" = b."Client No"
 where (bv.ret_datetime > :ipickup_dt and bv.pu_datetime < :ireturn_dt) and (b."Booking No" <> :i_booking_no)
   and (bv."RegistrationNo" = :i_reg_no) and (b."Status" = 'BOOKING')
