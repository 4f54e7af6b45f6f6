select g."Group", g.DESCRIPTION from "Group" g order by g."Group"
