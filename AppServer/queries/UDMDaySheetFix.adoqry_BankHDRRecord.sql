-- resolve_table: Banking Header
-- resolve_keys: Banking Sheet Ref
-- dev_completed: -1
select * from "Banking Header" where "Banking Sheet Ref" = :pDaySheetRef
