-- resolve_table:
-- resolve_keys: Client No
-- dev_completed: -1
select first :RecordLimit c."Client No", c."Contact Mobile No", c."Client Type", c."Account No", c."Name", case when c."Client Type" = 'C' then c."Contact Name" else c."Name2" end as "Name2", c."Licence No", c."ClientStatus", c."Contact Address1", c."Contact Post Code", c."Contact Address2", c."Contact Town", c."Contact County", c.CONSOLIDATED_INVOICING_ENABLED, c."EMail", c."Contact Telephone No", case when br."Licence No" is null then 0 else -1 end as bad_risk, c.account_ref from "Client" c left outer join "Bad Risk" br on c."Licence No" = br."Licence No"
