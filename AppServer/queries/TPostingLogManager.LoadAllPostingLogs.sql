-- resolve_table: POSTING_LOG
-- resolve_keys: POSTING_LOG_ID
-- dev_completed: -1
-- Every posting run's log, the newest (highest log number) first.
select POSTING_LOG_ID, POSTING_LOG_NO, POSTING_LOG_START_DATE_TIME, POSTING_LOG_END_DATE_TIME, POSTING_LOG_CONTEXT, POSTING_LOG_TEXT, OUTPUT_REFERENCE_NO
from POSTING_LOG order by POSTING_LOG_NO desc
