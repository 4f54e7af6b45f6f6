-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select ad.*,
       CASE WHEN c."Client No" IS NULL THEN '???' ELSE c."Name" END as "Name",
       CASE WHEN c."Client No" IS NULL THEN '???' ELSE c."Name2" END as "Name2",
       c."Client Type", c."Licence No", c.DOB, c.licence_checked_dt, c.licence_checked_by
  from "Additional Driver" ad
  left join "Client" c on c."Client No" = ad."Client No"
 where ad."Booking No" = :PBKNO
 order by ad."AddDrv No"
