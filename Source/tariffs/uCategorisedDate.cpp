/*
 * Loads special dates, by key or all together, through named queries of the business object's data
 * provider, and reads the category and date of the current row. Callers get an object from the
 * manager, load it, then use the getters. A load that fails with an Exception is reported as
 * ESpecialDate.
 */
#include "Source/tariffs/uCategorisedDate.h"

#include "Common/uQuorvelDataProvider.h"

void TSpecialDate::LoadSpecialDateByID(const QString& AID)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        p->OpenWithParams(p->SelectDataset(QStringLiteral("TSpecialDate.LoadSpecialDateByID"), QString(), false),
                          {AID});
    } catch (const Exception& e) {
        // The text carries the caught exception's message, not AID.
        throw ESpecialDate(QStringLiteral("Unable to load Special Dates: %1").arg(e.Message()));
    }
}

void TSpecialDate::LoadSpecialDates()
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        p->OpenWithParams(p->SelectDataset(QStringLiteral("TSpecialDate.LoadSpecialDates"), QString(), false), {});
    } catch (const Exception& e) {
        throw ESpecialDate(QStringLiteral("Unable to load Special Dates: %1").arg(e.Message()));
    }
}

QString TSpecialDate::GetCategory()
{
    return GetFieldAsString(QStringLiteral("CATEGORY"));
}

TDateTime TSpecialDate::GetSpecialDate()
{
    return GetFieldAsDateTime(QStringLiteral("SPECIAL_DATE"));
}

TSpecialDateManager* TSpecialDateManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TSpecialDateManager>();
}

std::unique_ptr<TSpecialDate> TSpecialDateManager::NewSpecialDate()
{
    // The cast holds because CreateBusinessObject makes a TSpecialDate; the caller owns the
    // result.
    return std::unique_ptr<TSpecialDate>(static_cast<TSpecialDate*>(CreateBusinessObject()));
}
