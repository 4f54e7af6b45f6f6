-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The receipts a posting sends to the accounts, with their client's account and address; the
-- posting adds the receipt numbers it takes.
select p."Receipt No", p."Type", p."Date", p."Banking Sheet Ref", p."Taken at Site" as "Site ID",
       p."Payment" as "Net Amount", p."Method of Payment" as "Details", p."Method of Payment" as "Nominal A/C Ref",
       '' as bank_account_no, c."Account No" as "Account Reference", c."Name" as account_name,
       c."Address 1" as address_1, c."Address 2" as address_2, c."Town" as town, c."County" as county,
       c."Post Code" as postcode, c."EMail" as email, c."Telephone No" as telephone
  from "Payment" p
  left outer join "Client" c on c."Client No" = p."Client No"
