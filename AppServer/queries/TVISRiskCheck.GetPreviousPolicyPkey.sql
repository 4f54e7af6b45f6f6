-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The policy a check-out requotes: the booking's latest quote or completed referral that the scheme answered and did not decline (outcome neither 0 nor 246).
select h.BOOKING_VIS_HISTORY_PKEY, h.BOOKING_VIS_HISTORY_TYPE, h.OUTCOME, h.QUOTE_DT from BOOKING_VIS_HISTORY h where h.BOOKING_NO = :BOOKING_NO and h.BOOKING_VIS_HISTORY_TYPE in (1, 2) and h.OUTCOME not in (0, 246) order by h.QUOTE_DT desc, h.BOOKING_VIS_HISTORY_PKEY
