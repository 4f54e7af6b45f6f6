-- resolve_table: TMPLPERD
-- resolve_keys: Period_Rec_ID
-- dev_completed: -1
-- Bands largest first: the price grid takes them from the last row, so its columns ascend.
select * from TMPLPERD where Tmpl_Ref = :iTemplateID order by Unit_Type, Upto_No_Units desc, Description desc, Period_Rec_ID
