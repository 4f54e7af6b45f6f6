-- dev_completed: -1
select a.*, r.REASON as "reason" from BOOK_CRES_ACTION a left outer join BOOK_CRES_ACTION_REASONS r on r.REASON_PKEY = a.REPLY_ACTION where a.BOOKING_NO = :pBookingNo order by a.REPLY_DT desc, a.OFFERED_DT desc
