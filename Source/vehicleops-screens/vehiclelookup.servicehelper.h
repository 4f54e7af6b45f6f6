#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

VCL_DECLARE_EXCEPTION(EVehicleLookupServiceHelper, EQuorvelServiceHelper)

// The server's vehicle lookup: one call per batch.
class TVehicleLookup_ServiceHelper
    : public TQuorvelServiceHelper,
      public TServiceHelperSingleton<TVehicleLookup_ServiceHelper, EVehicleLookupServiceHelper>
{
    Q_OBJECT
public:
    TVehicleLookup_ServiceHelper();
    ~TVehicleLookup_ServiceHelper() override;

    // [ok, reply document or message], as the server sent it.
    void LookupBatch(const QString& ARequestXml, QVariant& AReply);
};
