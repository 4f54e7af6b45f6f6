-- resolve_table:
-- resolve_keys:
select c."Client No", c."Client Type", c."Name", c."Name2", c."Licence No", c."Contact Address1", c."Contact Post Code", c."ClientStatus", c."Account No" from CLIENT_ADDITIONAL_DRIVERS d inner join "Client" c on c."Client No" = d.ADD_DRIVER_CLIENT_ID where d.CLIENT_ID = :iClientNo order by c."Name", c."Name2"
