#pragma once

#include "ClientCommon/UdmBaseDataClass.h"

#include <memory>

class TDataSource;
class TkbmMemTable;
class TMWClientQuery;
class TTaxCode;

// The tariff data module, as far as the chargeable-item and item-category windows need it:
// their queries, the charge-method list and the tax codes.
class TdmTariffs : public TdmBaseDataClass
{
    Q_OBJECT
public:
    enum TEditMode { emNew, emEdit };

    explicit TdmTariffs(TComponent* AOwner = nullptr);
    ~TdmTariffs() override;

    TMWClientQuery* qryDescItems() const { return m_qryDescItems; }
    TMWClientQuery* qChargeableItems() const { return m_qChargeableItems; }
    TMWClientQuery* qItemCatList() const { return m_qItemCatList; }
    TkbmMemTable* mtChargeMethod() const { return m_mtChargeMethod.get(); }
    TTaxCode* TaxCodes();

    // "A" Actual Value, "P" %age of Rental.
    void FillChargeMethods();
    // Opens the three queries, shows the list modally and, whatever happens, closes them.
    void ShowChargeableItemsWindow();
    // New or the item under the list's cursor, in the item window; OK stores it.
    void EditChargeableItem(TEditMode AMode);
    bool ChargeableItemExists(const QString& AItemRef);
    // The categories; their changes go to the server when the window closes.
    void ShowItemCategoriesWindow();
    void EditItemCategory(TEditMode AMode);

private:
    static void OpenIfClosed(TMWClientQuery* AQuery);

    TMWClientQuery* m_qryDescItems;
    TMWClientQuery* m_qChargeableItems;
    TMWClientQuery* m_qItemCatList;
    std::unique_ptr<TkbmMemTable> m_mtChargeMethod;
    std::unique_ptr<TTaxCode> m_taxCodes;
};
