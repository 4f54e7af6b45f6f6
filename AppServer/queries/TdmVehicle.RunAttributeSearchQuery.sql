-- resolve_table: 
-- resolve_keys: 
-- dev_completed: -1
select v."Vehicle Stock Code", v."Registration No", v."Make", v."Model", v."Group", v."Current Site"
  from "Vehicle" v
  where v."Vehicle Stock Code" in (select ENTITY_ID from ATTRIBUTE_VALUES <%ATTRIBUTE_VALUES_WHERCLAUSE%>)
  order by v."Registration No"
