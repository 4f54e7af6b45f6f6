-- query_name: TSunAccountsPayments.LoadPaymentsByDaySheet
-- resolve_table: Payment
-- resolve_keys: Receipt No
-- dev_completed: -1
-- The payments a day sheet banked, with the booking, rental and registration they were taken
-- for (the first booking assigned; none for a counter payment).
select p."Receipt No", p."Banking Sheet Ref", p."Client No", p."Method of Payment", p."Paid On",
       p."Type", p."Taken at Site", p."Payment", p."Posted_to_Accounts", p.EXPORT_FILENAME, p.EXPORTED_TS,
       coalesce(pb."Booking No", '') as "Booking No",
       coalesce((select b."Rental No" from "Booking" b where b."Booking No" = pb."Booking No"), '') as "Rental No",
       coalesce((select min(bv."RegistrationNo") from "BookVehicle" bv where bv."BookingNo" = pb."Booking No"), '') as "RegistrationNo"
  from "Payment" p
  left join (select pa."Receipt No", min(pa."Booking No") as "Booking No" from "Payment Assignment" pa
              where coalesce(pa."Booking No", '') <> '' group by pa."Receipt No") pb on pb."Receipt No" = p."Receipt No"
 where p."Banking Sheet Ref" = :DaySheetID
 order by p."Paid On", p."Receipt No"
