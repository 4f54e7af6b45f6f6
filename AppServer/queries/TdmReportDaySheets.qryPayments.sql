-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The payments banked on a day sheet, by type and method.
select h."Banking Sheet Ref", h."Date", h."Time", h."Site ID", p."Method of Payment", p."Receipt No", p."Type", p."Paid On",
       pa."Payment", pa."Booking No", b."Rental No", c."Name"
  from "Banking Header" h
  join "Payment" p on p."Banking Sheet Ref" = h."Banking Sheet Ref"
  join "Payment Assignment" pa on pa."Receipt No" = p."Receipt No"
  left join "Booking" b on b."Booking No" = pa."Booking No"
  left join "Client" c on c."Client No" = coalesce(b."Client No", p."Client No")
 where h."Banking Sheet Ref" = :pDaySheetRef
 order by p."Type", p."Method of Payment"
