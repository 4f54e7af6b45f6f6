-- resolve_table: CORPORATE_ASSOCIATION
-- resolve_keys: corporate_data_config_id
-- dev_completed: -1
select * from CORPORATE_ASSOCIATION where corporate_data_config_id = :corporate_data_config_id
