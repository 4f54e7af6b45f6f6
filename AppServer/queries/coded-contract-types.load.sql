-- query_name: ContractType.LoadAll
-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
-- The contract types the custom rental nominals are mapped by, as the booking's flags give
-- them: not the hire contract types of CONTRACT_TYPE.
select 0 as ID, 'Unknown' as CONTRACT_TYPE_NAME
union all select 1 as ID, 'Contract Hire' as CONTRACT_TYPE_NAME
union all select 2 as ID, 'Clients Own Insurance' as CONTRACT_TYPE_NAME
union all select 3 as ID, 'Hire Companys Insurance' as CONTRACT_TYPE_NAME
order by ID
