-- resolve_table: CHRGLINE
-- resolve_keys: Charge_Line_Rec_ID
-- dev_completed: -1
-- The caller adds the bookings as a condition.
select * from CHRGLINE order by Booking_No, Line_No
