-- query_name: TdmNominalCodes.qNominalCodesDisplay
-- resolve_table: ITEM_NOMCODES
-- resolve_keys: NomCode_Ref
-- dev_completed: -1
-- One site's rows of the nominal code editor, without the discount and voucher items.
select NomCode_Ref, Site_ID, Item_Ref, NOM_CODE, NOM_CODE_PURCHASE, TAX_CODE_CASH, TAX_CODE_PURCHASE,
       VAT_TAX_CODE_SALES, VAT_TAX_CODE_PURCHASE
from ITEM_NOMCODES
where Site_ID = :Site_ID and Item_Ref <> :ARentDiscountDescItemID and Item_Ref <> :ARentVoucherDescItemID
order by Item_Ref, NomCode_Ref
