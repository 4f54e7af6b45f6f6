-- resolve_table: BOOKING_CONTACT
-- resolve_keys: BOOKING_CONTACT_ID
-- dev_completed: -1
select * from BOOKING_CONTACT where CLIENT_NO = :iclient_no order by CONTACT_NAME
