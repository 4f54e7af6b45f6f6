-- resolve_table: Client Conviction Code
-- resolve_keys: Conviction No
select "Conviction No", UPDATEDAT, UPDATEDSITEID, "Client No", "Date", "Code", "Fine", "Points", CONVICTION_DATE, BAN from "Client Conviction Code" where "Client No" = :ClientNo
