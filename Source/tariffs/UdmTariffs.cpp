/*
 * Data module behind the windows for chargeable items and item categories. Its queries are shared
 * state: a method opens the ones it needs, shows a modal window on them, then keeps or drops the
 * changes. The two Show methods close their queries when the window ends, while the edit methods
 * leave them open for the list they were called from. An edited item is resolved at once; category
 * edits are only posted, and are resolved together when the category window closes.
 */
#include "Source/tariffs/UdmTariffs.h"

#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uTaxCode.h"
#include "Source/tariffs/UfrmNewChargeableItem.h"
#include "Source/tariffs/UfrmTariffChargeableItems.h"
#include "Source/tariffs/UfrmTariffItemCat.h"
#include "Source/tariffs/UfrmTariffItemDet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"

#include <QScopeGuard>

TdmTariffs::TdmTariffs(TComponent* AOwner)
    : TdmBaseDataClass(AOwner),
      m_qryDescItems(QuorvelDataLayer()->CreateQuery(this, QStringLiteral("TdmTariffs.qryDescItems"))),
      m_qChargeableItems(QuorvelDataLayer()->CreateQuery(this, QStringLiteral("TdmTariffs.qChargeableItems"))),
      m_qItemCatList(QuorvelDataLayer()->CreateQuery(this, QStringLiteral("TdmTariffs.qItemCatList")))
{
    setObjectName(QStringLiteral("dmTariffs"));
    m_qryDescItems->setObjectName(QStringLiteral("qryDescItems"));
    m_qChargeableItems->setObjectName(QStringLiteral("qChargeableItems"));
    m_qItemCatList->setObjectName(QStringLiteral("qItemCatList"));
    m_mtChargeMethod.reset(MemTableManager()->NewMemTable(false));
    // The fields are defined before the table is opened, and the rows go in after that. One
    // character is enough for the ids "A" and "P".
    MemTableManager()->AddFieldDef(m_mtChargeMethod.get(), QStringLiteral("ChargeMethodID"), 1, ftString);
    MemTableManager()->AddFieldDef(m_mtChargeMethod.get(), QStringLiteral("ChargeMethod"), 20, ftString);
    m_mtChargeMethod->Open();
    FillChargeMethods();
}

TdmTariffs::~TdmTariffs() = default;

// Loads the codes at the first request and keeps them, so later calls return the same object
// without loading again. The module owns it.
TTaxCode* TdmTariffs::TaxCodes()
{
    if (!m_taxCodes) {
        m_taxCodes = TTaxCodeManager::GetInstance()->NewTaxCode();
        m_taxCodes->LoadAllTaxCodes(true);
    }
    return m_taxCodes.get();
}

void TdmTariffs::FillChargeMethods()
{
    // Emptied first, so that a repeated call still ends with two rows.
    m_mtChargeMethod->EmptyTable();
    m_mtChargeMethod->AppendRecord({QStringLiteral("A"), QStringLiteral("Actual Value")});
    m_mtChargeMethod->AppendRecord({QStringLiteral("P"), QStringLiteral("%age of Rental")});
    m_mtChargeMethod->First();
}

void TdmTariffs::OpenIfClosed(TMWClientQuery* AQuery)
{
    // A query that is already open is left alone, which keeps its current row when an edit method
    // is called from an open list window.
    if (!AQuery->Active())
        QuorvelDataLayer()->OpenQuery(AQuery, {}, true, rlkFromComment);
}

void TdmTariffs::ShowChargeableItemsWindow()
{
    // Declared before the window, so the window is destroyed first and the queries close when
    // nothing shows them any more. It also runs when an open or the window throws.
    const auto close = qScopeGuard([this] {
        m_qItemCatList->Close();
        m_qChargeableItems->Close();
        m_qryDescItems->Close();
    });
    OpenIfClosed(m_qItemCatList);
    OpenIfClosed(m_qChargeableItems);
    OpenIfClosed(m_qryDescItems);
    TfrmTariffChargeableItems window(this);
    window.ShowModal();
}

void TdmTariffs::EditChargeableItem(TEditMode AMode)
{
    OpenIfClosed(m_qChargeableItems);
    OpenIfClosed(m_qItemCatList);
    if (AMode == emNew) {
        m_qChargeableItems->Insert();
        // The defaults go into the inserted row before the window is made, so the window already
        // finds them there.
        auto set = [this](const char* AName, const QVariant& AValue) {
            m_qChargeableItems->FieldByName(QString::fromLatin1(AName))->SetValue(AValue);
        };
        set("Editable", 0);
        set("BillAllToDate", 0);
        set("TAX_CODE", QStringLiteral("T0"));
        for (const char* flag : {"KTN_ITEM", "KTN_BY_GROUP", "KTN_DEFAULT_ITEM", "KTN_DISCOUNT_PERCENTAGE"})
            set(flag, 0);
    } else {
        // The item to edit is the current row of qryDescItems, but the edit takes place in
        // qChargeableItems, matched by Item_Ref. If no row matches, the method returns without
        // showing a window.
        const QString ref =
            m_qryDescItems->Active() ? m_qryDescItems->FieldByName(QStringLiteral("Item_Ref"))->AsString() : QString();
        if (!m_qChargeableItems->Locate(QStringLiteral("Item_Ref"), ref))
            return;
        m_qChargeableItems->Edit();
    }
    TfrmNewChargeableItem window(this, AMode == emNew);
    if (window.ShowModal() == mrOk) {
        // Skipped when the record has already been posted by the time the window closes.
        if (m_qChargeableItems->State() != dsBrowse)
            m_qChargeableItems->Post();
        QuorvelDataLayer()->ResolveDatasets({m_qChargeableItems});
    } else {
        // Drops the inserted row or the changed values, depending on the mode.
        m_qChargeableItems->Cancel();
    }
}

// A successful search also moves qryDescItems to the found row. False can mean that the query is
// closed, not only that the item is absent.
bool TdmTariffs::ChargeableItemExists(const QString& AItemRef)
{
    return m_qryDescItems->Active() && m_qryDescItems->Locate(QStringLiteral("Item_Ref"), AItemRef);
}

void TdmTariffs::ShowItemCategoriesWindow()
{
    OpenIfClosed(m_qItemCatList);
    const auto close = qScopeGuard([this] { m_qItemCatList->Close(); });
    {
        // The block destroys the window before the rows are posted and resolved below.
        TfrmTariffItemCat window(this);
        window.ShowModal();
    }
    // A row still being edited is posted first, so that it is among the changes resolved.
    if (m_qItemCatList->State() != dsBrowse)
        m_qItemCatList->Post();
    if (m_qItemCatList->HasChanges())
        QuorvelDataLayer()->ResolveDatasets({m_qItemCatList});
}

void TdmTariffs::EditItemCategory(TEditMode AMode)
{
    OpenIfClosed(m_qItemCatList);
    // Editing an empty list counts as adding: with no rows, emEdit opens the window as for a new
    // category and ends in Append. The same test is repeated below so that window and dataset
    // agree.
    TfrmTariffItemDet window(this, AMode == emEdit && !m_qItemCatList->IsEmpty());
    // The dataset is not changed before OK, so a cancelled window leaves nothing to undo.
    if (window.ShowModal() != mrOk)
        return;
    if (AMode == emEdit && !m_qItemCatList->IsEmpty())
        m_qItemCatList->Edit();
    else
        m_qItemCatList->Append();
    m_qItemCatList->FieldByName(QStringLiteral("Description"))->SetAsString(window.Description());
    m_qItemCatList->FieldByName(QStringLiteral("Category"))->SetAsString(window.Category());
    m_qItemCatList->Post();
}
