-- resolve_table:
-- resolve_keys:
select a.QUESTION_PKEY, a.ANSWER, a.BOOKING_NO, a.UPDATEDAT from INSURANCE_QUESTION_ANSWERS a where a.CLIENT_NO = :ClientNo and a.UPDATEDAT >= :EarliestDate and a.ANSWER <> 0 order by a.UPDATEDAT desc
