-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The events of a schedule with the invoice made for each, when there is one.
select se.*, ih.INVOICE_ID, ih."InvoiceNo", ih."Type", ih."NetTotal", ih."GrossTotal"
  from scheduled_event se
  left join "Invoice Header" ih on ih.SCHEDULED_EVENT_ID = se.SCHEDULED_EVENT_ID
 where se.SCHEDULE_ID = :ScheduleID
 order by se.SCHEDULED_EVENT_DATE
