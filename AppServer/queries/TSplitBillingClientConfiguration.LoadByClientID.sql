-- resolve_table: split_billing_client_configuration
-- resolve_keys: ID
-- dev_completed: -1
select * from split_billing_client_configuration where CLIENT_ID = :CLIENT_ID
