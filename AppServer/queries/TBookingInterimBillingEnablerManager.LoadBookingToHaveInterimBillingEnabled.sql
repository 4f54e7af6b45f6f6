-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select b."Booking No", b."Required CO Date", b."Required CI Date", b."PartBill", b."Rental No", b."Client No", c."Account No", c."Name", b."Status", b."Tariff No Used", b.BILLED_UP_TO_DATE from "Booking" b left outer join "Client" c on c."Client No" = b."Client No" where b."Status" in ('BOOKING', 'OVERDUE_PU', 'CHECKING OUT', 'ON HIRE', 'OVERDUE_CI') and not exists (select 1 from schedule s where s.RELATED_ITEM_ID = b."Booking No" and s.RELATED_ITEM_TYPE = 'BOOKING' and s.SCHEDULE_TYPE = 'BILLING') order by b."Booking No"
