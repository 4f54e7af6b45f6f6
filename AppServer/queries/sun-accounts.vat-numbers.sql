-- query_name: TSunAccounts.VATNos
-- resolve_table:
-- dev_completed: -1
-- The VAT numbers of the sites; the day sheets of each are exported together.
select distinct "Modem No" from "Site Details"
 where coalesce("Modem No", '') <> '' and coalesce(ARCHIVED, 0) = 0
 order by "Modem No"
