/*
 * Finds the accounting period a date falls in by walking the loaded rows, and provides the manager
 * that makes period objects. The dataset has to be open, as LoadAll leaves it, before
 * GetPeriodNameForDate is called. That method moves the current row, which the field getters read.
 */
#include "AccountingInterface/uAccountingPeriod.h"

#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"
#include "vcl/DateTimeFormat.h"

#include <optional>

void TAccountingPeriod::LoadAll()
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TAccountingPeriod.LoadAll"), QString(), false);
        p->OpenWithParams(ds, {});
        First();
    } catch (const Exception& e) {
        // Failures are rethrown as this class's own exception, with the original message kept in
        // the text.
        throw EAccountingPeriod(QStringLiteral("Unable to load all Accounting Periods: %1").arg(e.Message()));
    }
}

QString TAccountingPeriod::GetPeriodNameForDate(TDateTime ADate)
{
    TDataSet* ds = GetDataset();
    // The latest start on or before the date; of equal starts the first row loaded. Starts are
    // compared to the millisecond, so a period starting at midnight holds all of its day.
    std::optional<int> found;
    TDateTime foundStart;
    // A dataset that is absent or closed skips the search and ends in the same exception as a date
    // before the first start.
    if (ds && ds->Active()) {
        int row = 0;
        for (ds->First(); !ds->Eof(); ds->Next(), ++row) {
            const TDateTime start = GetPeriodStarts(); // 0 when null
            if (CompareDateTime(start, ADate) > 0)
                continue;
            if (!found || CompareDateTime(start, foundStart) > 0) {
                found = row;
                foundStart = start;
            }
        }
    }
    if (!found)
        throw EAccountingPeriod(QStringLiteral("Cannot find Accounting Period for date ") + DateToStr(ADate));
    // The search ran past the row, so it is reached again by counting from the top. With starts on
    // 1 January, 1 February and 1 March, 15 February finds row 1: First, then one Next.
    ds->First();
    for (int row = 0; row < *found; ++row)
        ds->Next();
    return GetPeriodName();
}

void TAccountingPeriod::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    QString key;
    GeneratePkey(key);
    SetFieldAsString(GetKeyFieldName(), key);
}

TAccountingPeriodManager::TAccountingPeriodManager(TComponent* AOwner)
    : TQuorvelBusinessObjectManager(AOwner, staticMetaObject,
                                    [](const QString& AMessage) { throw EAccountingPeriodManager(AMessage); })
{}

TAccountingPeriodManager* TAccountingPeriodManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TAccountingPeriodManager>();
}

// The cast relies on CreateBusinessObject making a TAccountingPeriod; the caller owns the result.
std::unique_ptr<TAccountingPeriod> TAccountingPeriodManager::NewAccountingPeriod()
{
    return std::unique_ptr<TAccountingPeriod>(static_cast<TAccountingPeriod*>(CreateBusinessObject()));
}

TAccountingPeriodManager* AccountingPeriodManager()
{
    return TQmComponentManager::GetInstance<TAccountingPeriodManager>();
}
