-- resolve_table: Accident Claim
-- resolve_keys: Accident Claim No
select "Accident Claim No", UPDATEDAT, UPDATEDSITEID, "Client No", "Date", "Amount Own Damage", "Third Party Damage", "Outstanding Claim" from "Accident Claim" where "Client No" = :ClientNo
