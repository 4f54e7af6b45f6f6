-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The booking's green card applications (history type 999).
select h.BOOKING_VIS_HISTORY_PKEY, h.QUOTE_DT from BOOKING_VIS_HISTORY h where h.BOOKING_NO = :BOOKING_NO and h.BOOKING_VIS_HISTORY_TYPE = 999
