-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The receipts a posting sends to the accounts, with their client's account and address, and
-- what the payment posting window lists of them: an "Invoice" row when the payment is assigned
-- to an invoice (its first one), else a "Booking" row. The payment is p; the callers add the
-- condition.
select p."Receipt No", p."Type", p."Date", p."Banking Sheet Ref", p."Taken at Site" as "Site ID",
       s."Site Name", s."DeptCode" as "Department Code",
       p."Payment" as "Net Amount", p."Method of Payment" as "Details", p."Method of Payment" as "Nominal A/C Ref",
       p."Receipt No" as "Reference", 'T9' as "Tax Code", 0 as "Tax Amount", 1 as "Exchange Rate",
       case when (select min(pa.invoice_id) from "Payment Assignment" pa
                   where pa."Receipt No" = p."Receipt No" and pa.invoice_id <> '') is null
            then 'Booking' else 'Invoice' end as "SOURCE",
       coalesce((select min(pa.invoice_id) from "Payment Assignment" pa
                  where pa."Receipt No" = p."Receipt No" and pa.invoice_id <> ''),
                (select min(pa."Booking No") from "Payment Assignment" pa
                  where pa."Receipt No" = p."Receipt No")) as "Extra Reference",
       (select min(ih."Type") from "Invoice Header" ih
         where ih.INVOICE_ID = (select min(pa.invoice_id) from "Payment Assignment" pa
                                 where pa."Receipt No" = p."Receipt No" and pa.invoice_id <> '')) as invoice_type,
       '' as bank_account_no, c."Account No" as "Account Reference", c."Name" as account_name,
       c."Address 1" as address_1, c."Address 2" as address_2, c."Town" as town, c."County" as county,
       c."Post Code" as postcode, c."EMail" as email, c."Telephone No" as telephone
  from "Payment" p
  left outer join "Client" c on c."Client No" = p."Client No"
  left outer join "Site Details" s on s."Site ID" = p."Taken at Site"
