-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The accounting details of one site, for the posting.
select "Site ID", AccountsDataPath, "CashAccount_Nom_Code", "DeptCode", "SiteRAPrefix", INVPREFIX,
       ACC_INVOICE_PREFIX_REPLACEMENT, analysis1, analysis2, analysis3, analysis4, analysis5, analysis6
  from "Site Details" where "Site ID" = :SITE_ID
