-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The claims of one booking with their status in words and the user who signed them off.
select p.PERSONAL_INJURY_CLAIM_PKEY, p.BOOKING_NO, p.DRIVER_FIRST_NAME, p.DRIVER_SURNAME,
       p.VEHICLE_REG_NO,
       CASE WHEN p.SYSTEM_STATUS = 2 THEN 'Sent' ELSE 'Waiting to be sent' END as Status,
       p.ACCIDENT_DATE, p.CLAIM_DATE, u.FULLNAME as fullname
  from PERSONAL_INJURY_CLAIM p
  left join SECUSERDEFS u on u.USERID = p.SALES_PERSON_ID
 where p.BOOKING_NO = :BOOKING_NO
 order by p.CLAIM_DATE desc, p.PERSONAL_INJURY_CLAIM_PKEY
