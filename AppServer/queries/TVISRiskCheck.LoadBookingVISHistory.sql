-- resolve_table: BOOKING_VIS_HISTORY
-- resolve_keys: BOOKING_VIS_HISTORY_PKEY
-- dev_completed: -1
-- One history row of the insurance scheme, by its key, for insert or edit.
select h.BOOKING_VIS_HISTORY_PKEY, h.BOOKING_VIS_HISTORY_TYPE, h.BOOKING_NO, h.QUOTE_DT, h.FROM_DT, h.TO_DT, h.OUTCOME, h.STATUS, h.INSURANCE_COST, h.EXCESS_COST, h.POLICY_NO, h.UPDATEDAT from BOOKING_VIS_HISTORY h where h.BOOKING_VIS_HISTORY_PKEY = :BOOKING_VIS_HISTORY_PKEY
