-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select t.Tariff_No, t."Rate", t."Group", t.Valid_From, t.Valid_Until, h.Description as TEMPLATE_DESCRIPTION,
       coalesce(t.TARIFF_DISPLAY_NAME, t."Rate") as RATE_NAME, t.COMBO_TARIFF, t.Tmpl_Ref, h.Description as "Description",
       t.TARIFF_ACTIVE as tariff_active
  from TARIFF t
  join TARIFF g on g."Group" = t."Group" and g.Tariff_No = :PTARID
  left join TMPLHDR h on h.TARIFF_TEMPLATE_PKEY = t.Tmpl_Ref
  left join "Booking" b on b."Booking No" = :PBKNO
 where (b."Required CO Date" is null or t.Valid_From is null or t.Valid_From <= b."Required CO Date")
   and (b."Required CO Date" is null or t.Valid_Until is null or t.Valid_Until >= CAST(b."Required CO Date" AS DATE))
 order by t."Rate"
