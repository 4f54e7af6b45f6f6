-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select s.SCHEDULE_ID, s.RELATED_ITEM_ID as "Booking No", b."Client No", b."Status", s.SCHEDULE_DATE as "Due Date", s.NEXT_DATE, s.SCHEDULE_STATE, s.ADDITIONAL_INFORMATION, s.SCHEDULE_CONFIGURATION_ID from schedule s inner join "Booking" b on b."Booking No" = s.RELATED_ITEM_ID where s.RELATED_ITEM_TYPE = 'BOOKING' and s.SCHEDULE_TYPE = 'BILLING'
