-- query_name: TSunAccounts.GetSitesViaVATCode
-- resolve_table:
-- dev_completed: -1
-- The sites trading under one VAT number.
select "Site ID" from "Site Details"
 where "Modem No" = :VATCode and coalesce(ARCHIVED, 0) = 0
 order by "Site ID"
