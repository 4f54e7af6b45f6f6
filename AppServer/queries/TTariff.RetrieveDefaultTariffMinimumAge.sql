-- dev_completed: -1
select TARIFF_DEFAULT_MINIMUM_AGE from TARIFF_DEFAULTS
