-- resolve_table: Payment
-- resolve_keys: Receipt No
-- dev_completed: -1
select p.* from "Payment" p
 where p."Receipt No" in (select pa."Receipt No" from "Payment Assignment" pa where pa."Booking No" = :iOwner)
 order by p."Receipt No"
