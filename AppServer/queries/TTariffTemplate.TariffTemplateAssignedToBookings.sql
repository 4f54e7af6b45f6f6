-- dev_completed: -1
/* 1 */ select b."Booking No" from "Booking" b
  join TARIFF t on t.Tariff_No = b."Tariff No Used"
 where t.Tmpl_Ref = :iTemplateID
