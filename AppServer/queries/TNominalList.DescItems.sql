-- dev_completed: -1
-- The item refs the custom mapping applies to, as comma text per row.
select DESC_ITEMS from NOMINAL_CODES_CUSTOM_MAPPING order by NOMINAL_CODES_CUSTOM_MAPPING_ID
