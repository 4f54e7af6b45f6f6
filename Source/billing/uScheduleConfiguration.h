#pragma once

#include "Common/uQuorvelBusinessObject.h"

class TSchedule;

// The billing-schedule choices of a booking, a client or the whole company
// (schedule_configuration), filled by the business-object retrieval service.
class TScheduleConfiguration : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("SCHEDULE_CONFIGURATION_ID"); }

    bool GetIsActive() { return GetFieldAsBoolean(QStringLiteral("IS_ACTIVE")); }
    bool GetInvoiceInArrears() { return GetFieldAsBoolean(QStringLiteral("INVOICE_IN_ARREARS")); }
};

class TScheduleComponentsManager
{
public:
    // A new empty configuration, owned by the caller.
    static TScheduleConfiguration* NewScheduleConfiguration() { return new TScheduleConfiguration(); }
    // A new empty schedule, owned by the caller.
    static TSchedule* NewSchedule();
    // The server recomputes the schedule for its changed configuration (state EXECUTED).
    static void UpdateScheduleDueToModifiedScheduleConfiguration(const QString& AScheduleID);
};
