-- resolve_table:
-- resolve_keys:
-- dev_completed: -1
select c.TARIFF_RATE_CARD_PKEY as Tariff_No, c.TARIFF_RATE_PKEY as "Rate", r.name as TARIFF_RATE_NAME, c.START_DATE as Valid_From, c.NAME as TEMPLATE_DESCRIPTION
  from TARIFF_RATE_CARD c
  left join tariff_rate r on r.tariff_rate_pkey = c.TARIFF_RATE_PKEY
 where c.TARIFF_PUBLISHED <> 0
 order by r.name, c.START_DATE
