-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select * from (select se.SALES_ENQUIRY_ID, se.SALES_ENQUIRY_DATE, v."Registration No", v."Model", v."SalePrice",
       c."Name", c."Contact Telephone No", se.SALES_ENQUIRY_STATUS, se.VEHICLE_ID, se.CLIENT_ID, se.NOTES,
       v."Vehicle Stock Code"
  from SALES_ENQUIRY se
  left outer join "Vehicle" v on v."Vehicle Stock Code" = se.VEHICLE_ID
  left outer join "Client" c on c."Client No" = se.CLIENT_ID) enquiries
