-- resolve_table: Client
-- resolve_keys: Client No
-- dev_completed: -1
-- The clients consolidated invoicing applies to, with the date of their last consolidated
-- invoice (type 14); the parameter bounds the number of rows. The client adds its criteria.
select first :pRowLimit c."Client No", c."Client Type", c."Name", c."Name2", c."Account No", c."Contact Address1", c."Contact Town",
       c."Contact Post Code", c."EMail", c.CONSOLIDATED_INVOICING_ENABLED,
       (select max(ih."InvoiceDate") from "Invoice Header" ih where ih."ClientNo" = c."Client No" and ih."Type" = 14)
         as LAST_CONSOLIDATED_DATE
  from "Client" c
 where c.CONSOLIDATED_INVOICING_ENABLED <> 0
 order by c."Name"
