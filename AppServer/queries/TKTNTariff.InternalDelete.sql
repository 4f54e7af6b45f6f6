-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
EXECUTE PROCEDURE ktn_rate_card_delete(:TARIFF_RATE_CARD_PKEY)
