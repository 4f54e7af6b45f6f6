-- resolve_table: Conviction Codes
-- resolve_keys: CODE_PKEY
select CODE_PKEY, "Code", "Description", "Points" from "Conviction Codes" order by "Code"
