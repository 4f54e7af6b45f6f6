-- query_name: TSunAccountsClientSupplier.LoadByClientNo
-- resolve_table:
-- dev_completed: -1
-- One client or supplier by its party number.
select c."Client No" as id, c."Account No" as account_number, c."Name" as party_name
  from "Client" c
 where c."Client No" = :ClientNo
union
select s.SUPPLIER_ID as id, s."Account No" as account_number, s.Name as party_name
  from SUPPLIER s
 where s.SUPPLIER_ID = :SupplierID
