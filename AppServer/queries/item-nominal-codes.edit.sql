-- query_name: TdmNominalCodes.qNominalCodes
-- resolve_table: ITEM_NOMCODES
-- resolve_keys: NomCode_Ref
-- dev_completed: -1
-- Every site's and every default row of the nominal code editor but the two items that take
-- the rental item's codes (the discount and voucher item refs are the parameters).
select NomCode_Ref, Site_ID, Item_Ref, NOM_CODE, NOM_CODE_PURCHASE, TAX_CODE_CASH, TAX_CODE_PURCHASE,
       VAT_TAX_CODE_SALES, VAT_TAX_CODE_PURCHASE
from ITEM_NOMCODES where Item_Ref <> :ARentDiscountDescItemID and Item_Ref <> :ARentVoucherDescItemID
order by Site_ID, Item_Ref, NomCode_Ref
