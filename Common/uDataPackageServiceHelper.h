#pragma once

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelServiceHelper.h"

// Fetches a data package from the server ("DataPackageService").
class TDataPackageServiceHelper : public TQuorvelServiceHelper
{
    Q_OBJECT
public:
    explicit TDataPackageServiceHelper(TComponent* AOwner = nullptr) : TQuorvelServiceHelper(AOwner) {}

    // Sends [package name, Unassigned, parameter table] and hands back the reply unchanged.
    void FetchDataPackage(TDataPackageRequest* ARequest, QVariant& AResult);
};
