#pragma once

#include "ClientCommon/UdmBaseDataClass.h"

class TMWClientQuery;

// The dashboard's ten statistics of the fleet's current state, each one SQL text sent to the
// query service as it stands, without parameters.
class TdmQuorvelWidget : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TdmQuorvelWidget(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);

    TMWClientQuery* qUtilSite;
    TMWClientQuery* qUtilGroup;
    TMWClientQuery* qFleetSize;
    TMWClientQuery* qFleetSizeByGroup;
    TMWClientQuery* qRatePerDay;
    TMWClientQuery* qRatePerDayBySite;
    TMWClientQuery* qDailyDiarySummary;
    TMWClientQuery* qVehicleStatusBySite;
    TMWClientQuery* qUtilByCategory;
    TMWClientQuery* qUtilByCategoryType;

    // In the order they are refreshed.
    QList<TMWClientQuery*> Queries() const;
};
