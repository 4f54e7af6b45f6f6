-- dev_completed: -1
-- The gross of the lines whose item is in the insurance item category.
select sum(c.Net + c.VAT) as INSURANCE_TOTAL from CHRGLINE c
  join DESCITEM d on d.Item_Ref = c.Item_Ref
 where c.Booking_No = :iBookingNo and d.Category = :iItemCategoryID
