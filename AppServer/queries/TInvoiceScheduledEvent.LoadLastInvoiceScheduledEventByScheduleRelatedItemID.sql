-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The latest event of the item's schedule of the type, with its invoice.
select se.*, ih.INVOICE_ID, ih."InvoiceNo", ih."Type", ih."NetTotal", ih."GrossTotal"
  from scheduled_event se
  join schedule s on s.SCHEDULE_ID = se.SCHEDULE_ID
  left join "Invoice Header" ih on ih.SCHEDULED_EVENT_ID = se.SCHEDULED_EVENT_ID
 where s.RELATED_ITEM_ID = :RelatedItemID and s.SCHEDULE_TYPE = :ScheduleType
   and se.SCHEDULED_EVENT_DATE = (select max(e.SCHEDULED_EVENT_DATE) from scheduled_event e
                                   where e.SCHEDULE_ID = se.SCHEDULE_ID)
