-- dev_completed: -1
-- The supplier tariffs another tariff may name, other than the edited one.
select Tariff_No, TARIFF_DISPLAY_NAME as tariff_display_name, Valid_From, Valid_Until from TARIFF
 where IS_SUPPLIER_TARIFF = -1 and Tariff_No <> :itariffNo
 order by TARIFF_DISPLAY_NAME
