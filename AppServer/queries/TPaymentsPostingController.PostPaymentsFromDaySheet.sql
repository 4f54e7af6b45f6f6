-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The payments a day sheet banked, for its payments export: the rental number is that of the
-- first booking the payment is assigned to that has one.
select p."Receipt No", p."Payment", p."Taken at Site", p."Type", p."Banking Sheet Ref", p."Date",
       c."Account No",
       (select min(b."Rental No") from "Payment Assignment" pa
          join "Booking" b on b."Booking No" = pa."Booking No"
         where pa."Receipt No" = p."Receipt No" and b."Rental No" <> '') as "Rental No"
  from "Payment" p
  left outer join "Client" c on c."Client No" = p."Client No"
 where p."Banking Sheet Ref" = :DaySheetNo
 order by p."Receipt No"
