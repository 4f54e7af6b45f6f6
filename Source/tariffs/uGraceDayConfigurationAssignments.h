#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

VCL_DECLARE_EXCEPTION(EGraceDayConfigurationAssignments, EQuorvelBusinessObject)

// Which grace-day configurations apply to which related items ("CLIENT" with the client
// number). An assignment is appended, filled, posted and saved; removed by delete and save.
class TGraceDayConfigurationAssignments : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("GRACE_DAY_CONFIGURATION_ID"); }

    // EGraceDayConfigurationAssignments "Unable to load Grace Day Configuration: %s, %s , %s".
    void LoadGraceDayConfigurationsAssignmentsByRelatedItemID(const QString& ARelatedItemID,
                                                              const QString& ARelatedItemType, bool AOpen);

    QString GetGraceDayConfigurationID();
    void SetGraceDayConfigurationID(const QString& AValue);
    void SetRelatedItemID(const QString& AValue);
    void SetRelatedItemType(const QString& AValue);
};
