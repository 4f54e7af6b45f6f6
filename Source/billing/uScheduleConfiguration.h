#pragma once

#include "Common/uQuorvelBusinessObject.h"

// The billing-schedule choices of a booking, a client or the whole company
// (schedule_configuration), filled by the business-object retrieval service.
class TScheduleConfiguration : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("SCHEDULE_CONFIGURATION_ID"); }
};

class TScheduleComponentsManager
{
public:
    // A new empty configuration, owned by the caller.
    static TScheduleConfiguration* NewScheduleConfiguration() { return new TScheduleConfiguration(); }
};
