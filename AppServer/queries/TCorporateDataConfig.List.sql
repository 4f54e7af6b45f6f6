-- resolve_table: CORPORATE_ASSOCIATION
-- resolve_keys: corporate_data_config_id
-- dev_completed: -1
select corporate_data_config_id, COMPANY_NAME, COMPANY_EMAIL_ADDRESS, GIVEN_ID from CORPORATE_ASSOCIATION order by COMPANY_NAME
