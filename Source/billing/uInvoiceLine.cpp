/*
 * Loads, fills and initialises invoice lines, writing values into the current row through the
 * field setters. Two facts live beside the dataset in memory: the item's own VAT rate, which
 * belongs to the current line alone and must be set before SetVatRate, and the set of gross line
 * keys. A line must therefore have its key before it is marked.
 */
#include "Source/billing/uInvoiceLine.h"

#include "Common/qmUtils.h"
#include "Source/billing/uInvoice.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

namespace {

const QString DefaultItem = QStringLiteral("RENT");
const double DefaultRate = 17.5;

} // namespace

TInvoiceLine::TInvoiceLine(TqmBusinessComponent* AParent) : TQuorvelBusinessObject(AParent) {}

TInvoice* TInvoiceLine::GetInvoice() const
{
    return qobject_cast<TInvoice*>(Parent());
}

// The static_cast holds because CreateDataProvider makes this very type.
TInvoiceLineDataProvider* TInvoiceLine::LineProvider()
{
    return static_cast<TInvoiceLineDataProvider*>(DataProvider());
}

void TInvoiceLine::LoadGroupedSummedInvoiceLinesByBookingID(const QString& ABookingID)
{
    try {
        TMWClientQuery* q = LineProvider()->PrepareLines(
            QStringLiteral("TInvoiceLineDataProvider.LoadGroupedSummedInvoiceLinesByBookingID"));
        // The marks belong to the rows just thrown away, so they go with them.
        ClearGrossLines();
        GetDataProvider()->OpenWithParams(q, {ABookingID});
    } catch (const Exception& e) {
        throw EInvoice(QStringLiteral("Unable to load Grouped Summed Invoice Lines for Booking ID \"%1\": %2")
                           .arg(ABookingID, e.Message()));
    }
}

void TInvoiceLine::SetVatAmountModified(bool AValue)
{
    SetFieldValue(QStringLiteral("VAT_AMOUNT_MODIFIED"), AValue ? -1 : 0);
}

void TInvoiceLine::SetVatRate(double ARate)
{
    SetFieldValue(QStringLiteral("VATRate"), ARate);
    // With an own rate of 20 and ARate 5 the flag is -1; with 20 and 20, or an unknown own rate of
    // -1, it is 0.
    SetFieldValue(QStringLiteral("VAT_Adjusted"), m_itemOwnRate > -1 && m_itemOwnRate != ARate ? -1 : 0);
}

void TInvoiceLine::SetGrossLine(bool AOn)
{
    const QString key = GetPkey();
    if (AOn)
        m_grossLines.insert(key);
    else
        m_grossLines.erase(key);
}

bool TInvoiceLine::IsGrossLine()
{
    return IsGrossLineKey(GetPkey());
}

void TInvoiceLine::DoAfterAppend()
{
    // The key comes first because SetGrossLine below files the line by it.
    SetPkey(CreateGUIDString(true, true));
    if (TInvoice* invoice = GetInvoice())
        SetInvoiceNo(invoice->GetInvoiceID());
    // Forgets the previous line's item, so SetVatRate(0) below has no own rate to compare with.
    m_itemOwnRate = -1;
    SetFieldValue(QStringLiteral("VAT_Adjusted"), -1);
    SetNoOfItems(1);
    SetNetPerItem(Currency());
    SetNetTotal(Currency());
    SetGrossTotal(Currency());
    SetVatAmount(Currency());
    SetVatRate(0);
    SetGrossLine(false);
    SetRechargeNetTotal(Currency());
}

void TInvoiceLine::SetItemRefFromItems(const QString& AItemRef, bool AUseDefaultItem, bool ADescriptionOnly,
                                       const QString& ADescription)
{
    TInvoice* invoice = GetInvoice();
    TDataSet* items = invoice ? invoice->GetDescItemsDataset() : nullptr;
    // The item of the reference among the parent's chargeable items, trimmed on both sides.
    auto find = [invoice, items](const QString& ARef, double& AOwnRate, QString& ADescriptionOut, QString& ACode) {
        if (!items || !items->Active())
            return false;
        const QString wanted = ARef.trimmed();
        // The search moves the cursor of the invoice's shared dataset and leaves it on the match,
        // or at the end.
        for (items->First(); !items->Eof(); items->Next()) {
            const QString ref = items->FieldByName(QStringLiteral("Item_Ref"))->AsString();
            if (ref.trimmed() != wanted)
                continue;
            ADescriptionOut = items->FieldByName(QStringLiteral("Description"))->AsString();
            // The reference is kept as the item stores it, spaces included, not as the caller
            // passed it.
            ACode = ref;
            AOwnRate = invoice->GetItemVatRate(ref);
            return true;
        }
        return false;
    };
    double ownRate = -1;
    double rate = 0;
    QString itemDescription;
    QString code;
    if (find(AItemRef, ownRate, itemDescription, code)) {
        rate = ownRate;
    } else {
        // An unknown reference becomes RENT in both cases; AUseDefaultItem decides only the rate
        // and the description.
        code = DefaultItem;
        itemDescription.clear();
        if (AUseDefaultItem) {
            QString rentCode;
            if (find(DefaultItem, ownRate, itemDescription, rentCode)) {
                rate = ownRate;
            } else {
                ownRate = DefaultRate;
                rate = DefaultRate;
                itemDescription.clear();
            }
        } else {
            ownRate = -1;
            rate = 0;
        }
    }
    // The own rate goes first: SetVatRate compares with it, so a line just filled from an item
    // comes out as not adjusted.
    m_itemOwnRate = ownRate;
    SetVatRate(rate);
    SetDescription(ADescriptionOnly ? ADescription.trimmed() : itemDescription + u' ' + ADescription.trimmed());
    SetItemRef(code);
}
