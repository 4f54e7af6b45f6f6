/*
 * Holds the values of single export lines and the operations that run over a list of them:
 * copying, checking, relabelling, merging, filtering by sign and sorting. A list stores its own
 * heap copies, so changing or dropping a line leaves the one it was copied from alone. Counting
 * and filtering both go by Net plus VAT through one helper, so they agree on which lines are
 * negative. Merging compares nominal codes and needs them filled in beforehand.
 */
#include "AccountingInterface/uInvoiceItem.h"

#include "AccountingInterface/UInvoiceDetails.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uPostingConfigGroup.h"
#include "Source/tariffs/uDescItems.h"
#include "memtable/DataSet.h"

#include <algorithm>

namespace {
// Marks a line that merging has absorbed. Such lines stay in the vector until the pair loop ends,
// so the indexes remain valid, and are then erased together.
const QString MergedAway = QStringLiteral("0000");

Currency LineTotal(const TInvoiceItem& AItem)
{
    return AItem.Net + AItem.VAT;
}
} // namespace

TInvoiceItem::TInvoiceItem(const TInvoiceItem* ACopyFrom)
{
    if (ACopyFrom)
        CopyFrom(*ACopyFrom);
}

// Copies field by field, so a property added to the class has to be added here too; otherwise list
// copies and split invoices lose it.
void TInvoiceItem::CopyFrom(const TInvoiceItem& ASource)
{
    NominalCode = ASource.NominalCode;
    Department = ASource.Department;
    Analysis1 = ASource.Analysis1;
    Analysis2 = ASource.Analysis2;
    Analysis3 = ASource.Analysis3;
    Analysis4 = ASource.Analysis4;
    Analysis5 = ASource.Analysis5;
    Analysis6 = ASource.Analysis6;
    TaxCode = ASource.TaxCode;
    StockCode = ASource.StockCode;
    Net = ASource.Net;
    VAT = ASource.VAT;
    Description = ASource.Description;
    UnitPrice = ASource.UnitPrice;
    Quantity = ASource.Quantity;
    ItemRef = ASource.ItemRef;
    VATRate = ASource.VATRate;
    ItemRefDescription = ASource.ItemRefDescription;
    RegNo = ASource.RegNo;
    ComponentInvoice = ASource.ComponentInvoice;
    ComponentInvoiceRegistrationNo = ASource.ComponentInvoiceRegistrationNo;
    ComponentFromDate = ASource.ComponentFromDate;
    ComponentToDate = ASource.ComponentToDate;
    ComponentItemRefDescription = ASource.ComponentItemRefDescription;
    ComponentModelName = ASource.ComponentModelName;
    ComponentStrippedRegNo = ASource.ComponentStrippedRegNo;
    ComponentStrippedCurrentRegNo = ASource.ComponentStrippedCurrentRegNo;
    ComponentMakeAllocChartModel = ASource.ComponentMakeAllocChartModel;
    ComponentMake = ASource.ComponentMake;
    ComponentAllocChartVehicleModel = ASource.ComponentAllocChartVehicleModel;
    ComponentBookingNo = ASource.ComponentBookingNo;
    ComponentCurrentRegNo = ASource.ComponentCurrentRegNo;
}

// Throws at the first rule broken. Tax codes 0 to 99 pass, while -1 and 100 do not; the length
// limit for nominal codes comes from the configuration.
void TInvoiceItem::Validate()
{
    if (StockCode.isEmpty())
        throw EInvoiceEmptyMandatoryField(QStringLiteral("Empty mandatory field : StockCode"));
    const int maxLength = QuorvelAppClientConfigManager()->PostingConfigGroup()->GetPostingMaxNominalCodeLength();
    if (NominalCode.isEmpty() || NominalCode.size() > maxLength)
        throw EInvoiceNominalCodeInvalid(QStringLiteral("Invalid nominal code"));
    if (TaxCode < 0 || TaxCode > 99)
        throw EInvoiceTaxCodeInvalid(QStringLiteral("Invalid tax code"));
}

TInvoiceItemList::TInvoiceItemList(const TInvoiceItemList* ACopyFrom)
{
    if (ACopyFrom)
        for (const auto& item : ACopyFrom->m_items)
            AddCopy(*item);
}

TInvoiceItem* TInvoiceItemList::AddCopy(const TInvoiceItem& AItem)
{
    m_items.push_back(std::make_unique<TInvoiceItem>(&AItem));
    return m_items.back().get();
}

void TInvoiceItemList::Validate()
{
    for (const auto& item : m_items)
        item->Validate();
}

void TInvoiceItemList::AddDescriptionAffixes(const QString& APrefix, const QString& ASuffix)
{
    // With prefix AB1 and suffix X, Rental becomes AB1 - Rental - X. A second call adds the
    // affixes again.
    for (const auto& item : m_items) {
        if (!APrefix.isEmpty())
            item->Description = APrefix + QStringLiteral(" - ") + item->Description;
        if (!ASuffix.isEmpty())
            item->Description = item->Description + QStringLiteral(" - ") + ASuffix;
    }
}

void TInvoiceItemList::CountBySign(int& APositive, int& ANegative, int& AZero) const
{
    APositive = ANegative = AZero = 0;
    for (const auto& item : m_items) {
        const Currency total = LineTotal(*item);
        if (total > Currency())
            ++APositive;
        else if (total < Currency())
            ++ANegative;
        else
            ++AZero;
    }
}

void TInvoiceItemList::KeepBySign(bool ANegative)
{
    std::erase_if(m_items, [ANegative](const std::unique_ptr<TInvoiceItem>& AItem) {
        // A line stays when its negativity equals ANegative. Totals 100, 0 and -30 leave 100 and 0
        // for false, and -30 for true.
        return (LineTotal(*AItem) < Currency()) != ANegative;
    });
}

void TInvoiceItemList::MergeByNominalCode(bool AConcatenate, TDescItem* AItems)
{
    auto merge = [&](TInvoiceItem& ATarget, TInvoiceItem& ASource) {
        if (AItems && AItems->GetDataset()->Locate(QStringLiteral("Item_Ref"), ATarget.ItemRef, {loCaseInsensitive})) {
            // Only the text from the last dash separator on survives: Rental - AB1 with the item
            // description Hire becomes Hire - AB1.
            const int tail = ATarget.Description.lastIndexOf(QStringLiteral(" - "));
            ATarget.Description = AItems->GetDescription() + (tail < 0 ? QString() : ATarget.Description.mid(tail));
        }
        ATarget.Net = ATarget.Net + ASource.Net;
        // The merged line is priced as one unit so that UnitPrice times Quantity gives Net: 2 at
        // 10 plus 1 at 5 becomes 1 at 25.
        ATarget.UnitPrice = ATarget.Net;
        ATarget.Quantity = 1;
        ATarget.VAT = ATarget.VAT + ASource.VAT;
        if (AConcatenate)
            ATarget.ItemRef = ATarget.ItemRef + QLatin1Char('/') + ASource.ItemRef;
        ASource.NominalCode = MergedAway;
        ASource.Net = Currency();
        ASource.VAT = Currency();
    };
    for (std::size_t a = 0; a < m_items.size(); ++a) {
        for (std::size_t b = a + 1; b < m_items.size(); ++b) {
            TInvoiceItem& first = *m_items[a];
            TInvoiceItem& later = *m_items[b];
            if (first.NominalCode == MergedAway || later.NominalCode == MergedAway
                || first.NominalCode != later.NominalCode)
                continue;
            // When the later line is the target, the first is marked as absorbed and the check
            // above skips it for the rest of the inner loop. The later line collects further
            // matches once the outer loop reaches it.
            if (later.ItemRef == QLatin1String("RENT"))
                merge(later, first);
            else
                merge(first, later);
        }
    }
    std::erase_if(m_items, [](const std::unique_ptr<TInvoiceItem>& AItem) { return AItem->NominalCode == MergedAway; });
}

void TInvoiceItemList::SortBy(const std::function<int(const TInvoiceItem&)>& AKey)
{
    // The key function runs on both lines in each comparison, so it must return the same value for
    // a line throughout the sort.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [&AKey](const std::unique_ptr<TInvoiceItem>& A, const std::unique_ptr<TInvoiceItem>& B) {
                         return AKey(*A) < AKey(*B);
                     });
}
