-- resolve_table: CREDIT_CARD
-- resolve_keys: CREDIT_CARD_ID
-- dev_completed: -1
select * from CREDIT_CARD where CREDIT_CARD_ID = :pCardId
