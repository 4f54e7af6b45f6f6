-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select first 500 b."Booking No", b."Rental No", b."Required Group", b."Required CO Date", b."Required CO Time", b."Required CI Date", b."Required CI Time", b."InvoiceSite", b."CResAssignStatus", b."CResAssignOrriginalTime", b."CResAssignLastTime" from "Booking" b where b."InvoiceSite" = :pInvoiceSite and b."CResBooking" <> 0 and (b."CResAssignStatus" is null or b."CResAssignStatus" not in ('A', 'G')) and (:pShowPending = 1 or b."CResAssignStatus" is null or b."CResAssignStatus" <> 'P') order by b."Booking No"
