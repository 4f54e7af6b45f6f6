-- resolve_table: demo_lines
-- resolve_keys: line_pkey
-- dev_completed: -1
select * from demo_lines where item_pkey = :item_pkey order by line_no
