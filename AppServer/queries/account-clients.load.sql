-- query_name: UAccountExport.qryCustomers
-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The account clients for the accounts export: every client with a credit account, by account number.
select a."Account No", c."Name", c."Contact Address1", c."Contact Address2", c."Contact Town",
       c."Contact County", c."Contact Post Code", c."Contact Name", c."Contact Telephone No",
       c."Contact Fax No", c."EMail", a."Credit Limit", a."Balance", a."Terms", a."On Hold"
  from "Account" a join "Client" c on c."Client No" = a."Client No"
 order by a."Account No"
