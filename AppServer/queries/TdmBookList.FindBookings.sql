-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select first :RecordLimit BOOKLIST_DAILYDIARY.*, "Client"."Name2", "Booking".KTN_RES_REF, "Booking"."Second Id", "Booking"."Required Rate" as rate, "Booking".VOR as vor, "Booking".OUTSTANDING_BALANCE as outstanding_balance, "Vehicle"."Make", "Vehicle"."Model" from BOOKLIST_DAILYDIARY inner join "Booking" on "Booking"."Booking No" = BOOKLIST_DAILYDIARY."BookingNo" left outer join "Client" on "Client"."Client No" = BOOKLIST_DAILYDIARY."Client No" left outer join "Vehicle" on "Vehicle"."Registration No" = BOOKLIST_DAILYDIARY."RegistrationNo" order by BOOKLIST_DAILYDIARY."PUDate", BOOKLIST_DAILYDIARY."BookingNo", BOOKLIST_DAILYDIARY."BookVehicleID"
