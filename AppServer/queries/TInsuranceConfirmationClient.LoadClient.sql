-- resolve_table: Client
-- resolve_keys: Client No
-- dev_completed: -1
-- One driver's client row with what the insurance scheme asks of it.
select c."Client No", c.UPDATEDAT, c."Name", c."Name2", c.INSURANCE_OCCUPATION_PKEY, c.DOB, c."Contact Post Code", c."Date of Test", c."LicenceType", c."Licence No", c."Issued By", c."Validity Groups", c."Expiry Date" from "Client" c where c."Client No" = :ClientNo
