-- resolve_table: TARCELL
-- resolve_keys: Tarcell_ID
-- dev_completed: -1
select * from TARCELL where Tariff_No = :iTariffNo order by Item_Ref, Period_Rec_ID
