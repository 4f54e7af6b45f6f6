-- resolve_table: Source
-- resolve_keys: SourcePKey
select "SourcePKey", "Source Abrev", "Description" from "Source" order by "Description"
