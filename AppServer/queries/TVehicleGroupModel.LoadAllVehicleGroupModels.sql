-- resolve_table: GROUP_MODEL
-- resolve_keys: GROUP_MODEL_PKEY
-- dev_completed: -1
select gm.GROUP_MODEL_PKEY, gm."Group", gm."MakeModel No", mm."Make", mm."Model"
  from GROUP_MODEL gm join "Make and Model" mm on mm."MakeModel No" = gm."MakeModel No"
 order by gm."Group", mm."Make", mm."Model"
