-- resolve_table: CREDIT_CARD
-- resolve_keys: CREDIT_CARD_ID
-- dev_completed: -1
select * from CREDIT_CARD where BOOKING_NO = :pOwner or BOOKING_NO = :pInvoiceId order by CREDIT_CARD_ID
