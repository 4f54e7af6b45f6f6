/*
 * Loads schedule rows through named queries of the data provider and keeps one configuration
 * object beside them, made on first request. Loading by related item opens the query, moves to the
 * first row and only then loads the configuration, because the configuration ID is read from the
 * current row. The query loads and the resets rethrow an Exception as ESchedule with the original
 * message appended.
 */
#include "Source/billing/uSchedule.h"

#include "Common/uQuorvelDataProvider.h"
#include "Source/billing/uScheduleConfiguration.h"
#include "memtable/DataSet.h"
#include "vcl/Variants.h"

void TSchedule::LoadScheduleByRelatedItemID(const QString& ARelatedItemID, const QString& ARelatedItemType,
                                            const QString& AScheduleType)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds =
            p->SelectDataset(QStringLiteral("TScheduleDataProvider.LoadScheduleByRelatedItemID"), QString(), false);
        p->OpenWithParams(ds, {ARelatedItemID, ARelatedItemType, AScheduleType});
        First();
        LoadScheduleConfiguration();
    } catch (const Exception& e) {
        throw ESchedule(QStringLiteral("Unable to load Schedule: %1").arg(e.Message()));
    }
}

// Defined here, where TScheduleConfiguration is a complete type: the unique_ptr member needs that
// to delete it, and the header only declares the class.
TSchedule::~TSchedule() = default;

void TSchedule::LoadScheduledDaySheets(TDateTime AEndDate)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        p->OpenWithParams(
            p->SelectDataset(QStringLiteral("TScheduleDataProvider.LoadScheduledDaySheets"), QString(), false),
            {VarFromDateTime(AEndDate)});
        First();
    } catch (const Exception& e) {
        throw ESchedule(QStringLiteral("Unable to load Final Schedules: %1").arg(e.Message()));
    }
}

void TSchedule::ResetSearchDueBookingsQuery()
{
    try {
        TDataSet* ds = GetDataProvider()->SelectDataset(
            QStringLiteral("TScheduleDataProvider.ResetSearchDueBookingsQuery"), QString(), false);
        ds->Close();
    } catch (const Exception& e) {
        throw ESchedule(QStringLiteral("Unable to reset Due Bookings search query SQL: %1").arg(e.Message()));
    }
}

void TSchedule::ResetSearchBookingsLastBilledUpToQuery()
{
    try {
        TDataSet* ds = GetDataProvider()->SelectDataset(
            QStringLiteral("TScheduleDataProvider.ResetSearchBookingsLastBilledUpToQuery"), QString(), false);
        ds->Close();
    } catch (const Exception& e) {
        throw ESchedule(
            QStringLiteral("Unable to reset Bookings Last Billed up to search query SQL: %1").arg(e.Message()));
    }
}

TScheduleConfiguration* TSchedule::GetScheduleConfiguration()
{
    if (!m_configuration)
        m_configuration.reset(TScheduleComponentsManager::NewScheduleConfiguration());
    TDataSet* ds = m_configuration->GetDataset();
    // Without an open configuration dataset or a schedule row there is nothing to position on, so
    // the object is returned as it stands.
    if (ds && ds->Active() && !IsEmpty())
        m_configuration->Locate(QStringLiteral("SCHEDULE_CONFIGURATION_ID"), GetScheduleConfigurationID());
    return m_configuration.get();
}

void TSchedule::LoadScheduleConfiguration()
{
    // With no schedule row there is no configuration ID to query by.
    if (IsEmpty())
        return;
    GetScheduleConfiguration()->LoadScheduleConfigurationByID(GetScheduleConfigurationID());
}

void TSchedule::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    QString key;
    GeneratePkey(key);
    SetPkey(key);
}

// Shared writer of the date fields. The flag decides what 0 means: Null for the start and end
// dates, an ordinary date value for the next and schedule dates.
void TSchedule::SetDate(const char* AName, TDateTime AValue, bool ANullIfZero)
{
    const QString name = QString::fromLatin1(AName);
    if (ANullIfZero && AValue == 0)
        SetFieldValue(name, Null());
    else
        SetFieldValue(name, VarFromDateTime(AValue));
}
