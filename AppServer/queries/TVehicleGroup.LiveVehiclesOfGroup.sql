-- dev_completed: -1
select v.CURRENT_REG_NO from "Vehicle" v join "Vehicle Stats" s on s."Registration No" = v."Registration No"
 where v."Group" = :igroup and s."Status" <> :status
 order by v.CURRENT_REG_NO
