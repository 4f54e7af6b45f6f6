-- dev_completed: -1
-- The nominal and tax codes of every site and item, but the two items that take the rental
-- item's codes (the discount and voucher item refs are the parameters).
select NomCode_Ref, Site_ID, Item_Ref, NOM_CODE, NOM_CODE_PURCHASE, TAX_CODE_CASH, TAX_CODE_PURCHASE, VAT_TAX_CODE_SALES, VAT_TAX_CODE_PURCHASE
from ITEM_NOMCODES where Item_Ref <> :RentDiscountItem and Item_Ref <> :VoucherItem
order by Site_ID, Item_Ref, NomCode_Ref
