-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
update "Client" set LICENCE_CHECKED_BY = :checked_by, LICENCE_CHECKED_DT = :checked_dt where "Client No" = :client_no
