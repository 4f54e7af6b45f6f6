-- resolve_table: CLIENT_ADDITIONAL_DRIVERS
-- resolve_keys: CLIENT_ADDITIONAL_DRIVERS_ID
select d.CLIENT_ADDITIONAL_DRIVERS_ID, d.CLIENT_ID, d.ADD_DRIVER_CLIENT_ID, d.DEFAULT_DRIVER, d.PRIMARY_DRIVER, c."Name", c."Name2", c."Licence No", c."ClientStatus", c."Contact Address1", c."Contact Post Code", c."Account No" from CLIENT_ADDITIONAL_DRIVERS d left outer join "Client" c on c."Client No" = d.ADD_DRIVER_CLIENT_ID where d.CLIENT_ID = :iClientNo order by c."Name", c."Name2"
