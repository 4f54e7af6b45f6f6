/*
 * Creates the rate card objects and answers questions about them, such as which specific period
 * fits a span of time or what a number of days costs. These two lookups copy dataset rows into
 * plain structures, let TKTNTariffPeriodRules decide, and turn the answer back into a key or an
 * amount. CountIsZero serves the in-use checks of the business objects, and MarkTariffCacheChanged
 * is called once a rate card save has gone through.
 */
#include "Source/tariffs/uKTNTariffManager.h"

#include "Common/uCollectionRevision.h"
#include "Common/uQuorvelDataProvider.h"
#include "Pricing/uKTNTariffPeriodRules.h"
#include "Source/tariffs/uDescItems.h"
#include "Source/tariffs/uKTNTariff.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"

#include <QScopeGuard>

namespace {

// Keeps null apart from 0, which AsInteger alone would merge.
std::optional<int> OptionalInt(TField* AField)
{
    return AField->IsNull() ? std::nullopt : std::optional<int>(AField->AsInteger());
}

std::optional<TDateTime> OptionalTime(TField* AField)
{
    return AField->IsNull() ? std::nullopt : std::optional<TDateTime>(AField->AsDateTime());
}

} // namespace

TKTNTariffManager::TKTNTariffManager(TComponent* AOwner) : TQuorvelBusinessObjectManager(AOwner, staticMetaObject) {}

TKTNTariffManager* TKTNTariffManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TKTNTariffManager>();
}

TQuorvelBusinessObject* TKTNTariffManager::CreateBusinessObject()
{
    return new TKTNTariff();
}

std::unique_ptr<TKTNTariff> TKTNTariffManager::NewTariff()
{
    return std::make_unique<TKTNTariff>();
}
std::unique_ptr<TKTNTariffItem> TKTNTariffManager::NewTariffItem()
{
    return std::make_unique<TKTNTariffItem>();
}
std::unique_ptr<TKTNTariffItemPrice> TKTNTariffManager::NewTariffItemPrice()
{
    return std::make_unique<TKTNTariffItemPrice>();
}
std::unique_ptr<TKTNTariffRate> TKTNTariffManager::NewTariffRate()
{
    return std::make_unique<TKTNTariffRate>();
}
std::unique_ptr<TKTNTariffGroupItems> TKTNTariffManager::NewTariffGroupItems()
{
    return std::make_unique<TKTNTariffGroupItems>();
}
std::unique_ptr<TKTNTariffSpecificPeriods> TKTNTariffManager::NewTariffSpecificPeriods()
{
    return std::make_unique<TKTNTariffSpecificPeriods>();
}
std::unique_ptr<TKTNSpecificPeriods> TKTNTariffManager::NewSpecificPeriods()
{
    return std::make_unique<TKTNSpecificPeriods>();
}

int TKTNTariffManager::CalculateDays(int AGraceMinutes, TDateTime AStart, TDateTime AEnd)
{
    return TKTNTariffPeriodRules::CalculateDays(AGraceMinutes, AStart, AEnd);
}

// On success the cursor of APeriods rests on the matching row and AKey holds its key; with no
// match AKey is empty and the cursor is left at the end.
bool TKTNTariffManager::FindSpecificPeriod(TKTNSpecificPeriods* APeriods, const QStringList* AAllowedKeys,
                                           TDateTime AStart, TDateTime AEnd, QString& AKey)
{
    AKey.clear();
    TDataSet* ds = APeriods->GetDataset();
    std::vector<TKTNSpecificPeriodShape> shapes;
    std::vector<TBookmark> rows;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TKTNSpecificPeriodShape p;
        p.Key = ds->FieldByName(QStringLiteral("TARIFF_ITEM_SPECIFIC_PKEY"))->AsString();
        p.Title = ds->FieldByName(QStringLiteral("TITLE"))->AsString();
        p.StartDow = OptionalInt(ds->FieldByName(QStringLiteral("START_DOW")));
        p.EndDow = OptionalInt(ds->FieldByName(QStringLiteral("END_DOW")));
        p.StartTime = OptionalTime(ds->FieldByName(QStringLiteral("START_TIME")));
        p.EndTime = OptionalTime(ds->FieldByName(QStringLiteral("END_TIME")));
        p.MinsTolerance = ds->FieldByName(QStringLiteral("MINS_TOLERANCE"))->AsInteger();
        shapes.push_back(p);
        // Grows in step with shapes, so a result of 2 picks the same period from both vectors.
        rows.push_back(ds->GetBookmark());
    }
    const int found = TKTNTariffPeriodRules::FindSpecificPeriod(shapes, AAllowedKeys, AStart, AEnd);
    if (found < 0)
        return false;
    ds->GotoBookmark(rows[size_t(found)]);
    AKey = shapes[size_t(found)].Key;
    return true;
}

bool TKTNTariffManager::GetDailyAmount(const QString& AItemKey, int ADays, QString& AAmount,
                                       TKTNTariffItemPrice* APrices)
{
    AAmount.clear();
    // Set up before the filter so that even an exception on the way switches it off; a filter the
    // caller had on APrices is not restored.
    const auto clear = qScopeGuard([APrices] { APrices->ClearFilter(); });
    APrices->SetFilter(AItemKey, TKTNTariffItemPrice::fmDaily);
    std::vector<TKTNDailyBand> bands;
    for (APrices->First(); !APrices->Eof(); APrices->Next())
        bands.push_back({APrices->GetStartPeriod(), APrices->GetAmountPerUnit(), APrices->GetAmountFixed()});
    AAmount = TKTNTariffPeriodRules::GetDailyAmount(bands, ADays);
    // Empty text from the rules is the sign that there is no amount for ADays.
    return !AAmount.isEmpty();
}

bool TKTNTariffManager::CountIsZero(const QString& AQuery, const QVariantList& AParams)
{
    // A separate object keeps this query away from the dataset and cursor of the object being
    // checked.
    TQuorvelBusinessObject probe;
    TQuorvelDataProvider* p = probe.GetDataProvider();
    p->OpenWithParams(p->SelectDataset(AQuery, QString(), false), AParams);
    TDataSet* ds = probe.GetDataset();
    // No row, no column and a first value of 0 all pass as zero, so a query that finds nothing
    // need not return a count.
    return ds->IsEmpty() || ds->FieldCount() == 0 || ds->Fields()[0]->AsInteger() == 0;
}

bool TKTNTariffManager::VerifyTariffStartDate(const QString& ARateKey, const QString& ARegionKey, TDateTime AStartDate)
{
    // The values follow the query's order of date, rate and region, not that of the arguments. The
    // time is cut off to match the date-only value SetStartDate stores: a start at 14:30 is
    // checked as midnight.
    return CountIsZero(QStringLiteral("TKTNTariffManager.VerifyTariffStartDate"),
                       {QVariant::fromValue(AStartDate.DatePart()), ARateKey, ARegionKey});
}

// Existing rows are not looked for, so a second call for the same card appends a second set.
void TKTNTariffManager::InitGroupItems(const QString& ARateCardKey, TKTNTariffGroupItems* AGroupItems,
                                       TDescItem* ADescItems)
{
    for (ADescItems->First(); !ADescItems->Eof(); ADescItems->Next()) {
        if (!ADescItems->GetKtnItem())
            continue;
        AGroupItems->Append();
        AGroupItems->SetTariffRateCardPkey(ARateCardKey);
        AGroupItems->SetDescItemID(ADescItems->GetPkey());
        AGroupItems->SetGrouped(ADescItems->GetKtnByGroup());
        // Rows are only posted here; applying them is left to the caller.
        AGroupItems->Post();
    }
}

void TKTNTariffManager::MarkTariffCacheChanged()
{
    QString revision, result;
    // A newly generated key serves as the revision, so it differs from the one stored before.
    TQuorvelBusinessObject::GeneratePkey(revision);
    TCollectionRevisionManager::GetInstance()->UpdateRevision(QStringLiteral("KTN_TARIFF_CACHE"), revision, result);
}
