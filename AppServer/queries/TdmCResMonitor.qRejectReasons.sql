-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select a.BOOKING_NO, a.OFFERED_SITE, a.OFFERED_DT, a.REPLY_DT, a.COMMENTS, r.REASON, u.FULLNAME from BOOK_CRES_ACTION a left outer join BOOK_CRES_ACTION_REASONS r on r.REASON_PKEY = a.REPLY_ACTION left outer join SECUSERDEFS u on u.USERID = a.ACTIONED_BY where a.BOOKING_NO = :pBookingNo order by a.OFFERED_DT
