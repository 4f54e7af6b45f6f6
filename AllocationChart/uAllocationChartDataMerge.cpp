/*
 * Both merges run through one routine that differs only in the key field. It pairs the fields of
 * delta and table by name, makes the key index current where the table has one, then walks the
 * delta once and edits or appends a row for each key. Two scope guards put the index back and
 * enable the controls again, also when a row raises.
 */
#include "AllocationChart/uAllocationChartDataMerge.h"

#include "Common/uQuorvelApplication.h"
#include "contracts/AllocationChartContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/ScopeExit.h"

#include <vector>

namespace {

// The key index the client gives each table: lookups by key search it, not every row.
const QString KeyIndex = QStringLiteral("PrimaryKey");

bool hasIndex(const TDataSet& ATable, const QString& AName)
{
    for (const TIndexDef& d : ATable.IndexDefs())
        if (d.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

void TAllocationChartDataMerge::MergeBookings(TDataSet* ADelta, TkbmMemTable* ATarget)
{
    Merge(ADelta, ATarget, QString::fromLatin1(AllocationChartContract::Bookings::Key));
}

void TAllocationChartDataMerge::MergeVehicles(TDataSet* ADelta, TkbmMemTable* ATarget)
{
    Merge(ADelta, ATarget, QString::fromLatin1(AllocationChartContract::Vehicles::Key));
}

void TAllocationChartDataMerge::Merge(TDataSet* ADelta, TkbmMemTable* ATarget, const QString& AKeyField)
{
    if (!ADelta || !ADelta->Active() || ADelta->IsEmpty())
        return;
    // Compares the counts alone: equal counts with differing names pass, and the unmatched field
    // is then left out of the pairs below.
    if (ADelta->FieldCount() != ATarget->FieldCount())
        throw EAssertionFailed(QStringLiteral("The delta has %1 fields, the table %2")
                                   .arg(ADelta->FieldCount())
                                   .arg(ATarget->FieldCount()));
    // Each delta field's namesake in the table, found once.
    std::vector<std::pair<TField*, TField*>> fields;
    for (int i = 0; i < ADelta->FieldCount(); ++i)
        if (TField* target = ATarget->FindField(ADelta->Fields()[i]->FieldName()))
            fields.emplace_back(ADelta->Fields()[i], target);
    TField* key = ADelta->FieldByName(AKeyField);
    // Ordering a table anew costs more than the merge: the index changes only when it must.
    const QString index = ATarget->IndexName();
    // A table without the key index keeps its present index, and the lookups still work under
    // that.
    const bool reorder = hasIndex(*ATarget, KeyIndex) && index.compare(KeyIndex, Qt::CaseInsensitive) != 0;
    if (reorder)
        ATarget->SetIndexName(KeyIndex);
    auto restore = ScopeExit([&] {
        if (ATarget->State() != dsBrowse && ATarget->Active())
            ATarget->Cancel();
        if (reorder)
            ATarget->SetIndexName(index);
    });
    ATarget->DisableControls();
    auto enable = ScopeExit([&] { ATarget->EnableControls(); });
    // The key field follows the delta's cursor. A key that occurs twice is appended first and
    // edited the second time, so the later row wins.
    for (ADelta->First(); !ADelta->Eof(); ADelta->Next()) {
        if (ATarget->Locate(AKeyField, key->AsString()))
            ATarget->Edit();
        else
            ATarget->Append();
        for (const auto& [from, to] : fields)
            to->SetValue(from->Value());
        ATarget->Post();
    }
}
