-- resolve_table: CLIENT_ATTACHMENT
-- resolve_keys: CLIENT_ATTACHMENT_ID
-- dev_completed: -1
select ca.*, case when ca.FORCE_EXPIRY <> 0 and ca.EXPIRES_ON is not null and ca.EXPIRES_ON <= CURRENT_TIMESTAMP then 1 else 0 end as EXPIRED from CLIENT_ATTACHMENT ca where ca.CLIENT_NO = :clientNo
