-- query_name: TInspectableItem.LoadMakeModelLookup
-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select "MakeModel No", "Make" || ' ' || "Model" as MAKE_MODEL from "Make and Model" order by "Make", "Model"
