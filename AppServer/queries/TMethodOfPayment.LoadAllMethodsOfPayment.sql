-- resolve_table: MethodOfPayment
-- resolve_keys: MOD_IP
-- dev_completed: -1
select * from MethodOfPayment order by "Method of Payment"
