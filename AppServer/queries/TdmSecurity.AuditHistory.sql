-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The audit records of one record: its key under the category's topics ("Booking", "Booking/Back", ...), newest first.
select a.AUDIT_PKEY, a.DATETIME, a.USERID, a.FULLNAME, a.SITEID, a.TOPIC, a.ITEMNAME, a.MESSAGESTR, a.SUCCESS, a.ERRORMSG from AUDIT a where a.TOPICID = :TOPICID and (a.TOPIC = :CATEGORY or a.TOPIC like :CATEGORY_TOPICS escape '!') order by a.DATETIME desc, a.AUDIT_PKEY
