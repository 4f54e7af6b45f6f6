-- resolve_table: KTN_AUTO_SCHEME
-- resolve_keys: KTN_AUTO_SCHEME_ID
-- dev_completed: -1
select * from KTN_AUTO_SCHEME
