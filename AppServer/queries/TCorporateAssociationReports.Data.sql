-- resolve_table: CORPORATE_ASSOCIATION_REPORT
-- resolve_keys: CORPORATE_DATA_REPORT_CONFIG_ID
-- dev_completed: -1
select * from CORPORATE_ASSOCIATION_REPORT where corporate_data_config_id = :corporate_data_config_id order by next_time_to_run
