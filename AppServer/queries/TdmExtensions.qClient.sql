-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select s."Site Name", s."Address 1", s."Address 2", s."Address 3", s."Address 4", s."Address 5", s."Telephone No", s."Fax No", c."Client No", c."Name", c."Account No", c."Contact Name", c."Contact Fax No", c."Contact Telephone No" from "Client" c inner join "Site Details" s on s.HQ <> 0 where c."Client No" = :iClientNo
