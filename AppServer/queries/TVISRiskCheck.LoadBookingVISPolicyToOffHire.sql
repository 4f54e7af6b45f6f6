-- resolve_table: BOOKING_VIS_HISTORY
-- resolve_keys: BOOKING_VIS_HISTORY_PKEY
-- dev_completed: -1
-- The booking's current policy: its latest quote, completed referral or ended cover (a second end answers the first one).
select h.BOOKING_VIS_HISTORY_PKEY, h.BOOKING_VIS_HISTORY_TYPE, h.BOOKING_NO, h.QUOTE_DT, h.FROM_DT, h.TO_DT, h.OUTCOME, h.STATUS, h.INSURANCE_COST, h.EXCESS_COST, h.POLICY_NO, h.UPDATEDAT from BOOKING_VIS_HISTORY h where h.BOOKING_NO = :BOOKING_NO and h.BOOKING_VIS_HISTORY_TYPE in (1, 2, 4) order by h.QUOTE_DT desc, h.BOOKING_VIS_HISTORY_PKEY
