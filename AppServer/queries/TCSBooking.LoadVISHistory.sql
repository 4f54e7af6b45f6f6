-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select h.BOOKING_VIS_HISTORY_PKEY, h.BOOKING_VIS_HISTORY_TYPE, h.BOOKING_NO, h.QUOTE_DT, h.FROM_DT, h.TO_DT, h.OUTCOME, h.STATUS, h.INSURANCE_COST, h.EXCESS_COST, h.POLICY_NO from BOOKING_VIS_HISTORY h where h.BOOKING_NO = :BOOKING_NO order by h.QUOTE_DT
