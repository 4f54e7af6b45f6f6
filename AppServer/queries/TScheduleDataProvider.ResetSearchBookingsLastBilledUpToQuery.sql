-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select s.SCHEDULE_ID, s.RELATED_ITEM_ID as "Booking No", b."Client No", b."Status", (select max(e.SCHEDULED_EVENT_DATE) from scheduled_event e where e.SCHEDULE_ID = s.SCHEDULE_ID) as LAST_BILLED_UP_TO, s.NEXT_DATE, s.SCHEDULE_STATE from schedule s inner join "Booking" b on b."Booking No" = s.RELATED_ITEM_ID where s.RELATED_ITEM_TYPE = 'BOOKING' and s.SCHEDULE_TYPE = 'BILLING'
