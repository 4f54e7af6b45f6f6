#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/qmExceptions.h"
#include "vcl/DateTime.h"

#include <memory>

VCL_DECLARE_EXCEPTION(ESchedule, EQuorvelBusinessObject)

// The running state of the billing of one item (schedule): start, end, the next date billed
// up to, the date of the next run and the state.
class TSchedule : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    // SCHEDULE_STATE codes.
    enum TScheduleState { ssNew, ssExecuted, ssResumed, ssScheduled, ssDue, ssOnHold, ssClosed, ssEventError };

    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("SCHEDULE_ID"); }

    ~TSchedule() override;

    // ESchedule "Unable to load Schedule: %s"; then the schedule's configuration is loaded.
    void LoadScheduleByRelatedItemID(const QString& ARelatedItemID, const QString& ARelatedItemType,
                                     const QString& AScheduleType);
    // The day-sheet schedules ending by the date; ESchedule "Unable to load Final Schedules: %s".
    void LoadScheduledDaySheets(TDateTime AEndDate);
    // The list texts, prepared and not opened, for the billing lists to add their criteria.
    void ResetSearchDueBookingsQuery();
    void ResetSearchBookingsLastBilledUpToQuery();

    // The configuration in force, made on first use; on its row when its dataset is open.
    class TScheduleConfiguration* GetScheduleConfiguration();
    void LoadScheduleConfiguration();

    int GetScheduleState() { return GetFieldAsInteger(QStringLiteral("SCHEDULE_STATE")); }
    void SetScheduleState(int AValue) { SetFieldValue(QStringLiteral("SCHEDULE_STATE"), AValue); }
    TDateTime GetStartDate() { return GetFieldAsDateTime(QStringLiteral("START_DATE")); }
    TDateTime GetEndDate() { return GetFieldAsDateTime(QStringLiteral("END_DATE")); }
    // 0 stores Null.
    void SetStartDate(TDateTime AValue) { SetDate("START_DATE", AValue, true); }
    void SetEndDate(TDateTime AValue) { SetDate("END_DATE", AValue, true); }
    // Stored as given, 0 included.
    void SetNextDate(TDateTime AValue) { SetDate("NEXT_DATE", AValue, false); }
    void SetScheduleDate(TDateTime AValue) { SetDate("SCHEDULE_DATE", AValue, false); }
    QString GetRelatedItemID() { return GetFieldAsString(QStringLiteral("RELATED_ITEM_ID")); }
    void SetRelatedItemID(const QString& AValue) { SetFieldAsString(QStringLiteral("RELATED_ITEM_ID"), AValue); }
    void SetRelatedItemType(const QString& AValue) { SetFieldAsString(QStringLiteral("RELATED_ITEM_TYPE"), AValue); }
    void SetScheduleType(const QString& AValue) { SetFieldAsString(QStringLiteral("SCHEDULE_TYPE"), AValue); }
    QString GetScheduleConfigurationID() { return GetFieldAsString(QStringLiteral("SCHEDULE_CONFIGURATION_ID")); }
    void SetScheduleConfigurationID(const QString& AValue)
    {
        SetFieldAsString(QStringLiteral("SCHEDULE_CONFIGURATION_ID"), AValue);
    }
    void SetAdditionalInformation(const QString& AValue)
    {
        SetFieldAsString(QStringLiteral("ADDITIONAL_INFORMATION"), AValue);
    }

protected:
    // A new row takes a new GUID key.
    void DoAfterAppend() override;

private:
    std::unique_ptr<class TScheduleConfiguration> m_configuration;
    void SetDate(const char* AName, TDateTime AValue, bool ANullIfZero);
};
