/*
 * Forwards the service helpers' needs to the data layer's connection pool and stream format,
 * asking anew on each call so that a replaced pool is picked up.
 */
#include "Common/uQuorvelAppClientServiceHelperProxy.h"

#include "Common/uQuorvelAppClientDataLayer.h"
#include "memtable/DataSet.h"

TMWClientConnectionPool* TQuorvelAppClientServiceHelperProxy::GetConnectionPool()
{
    return AppClientConnectionPool();
}

TkbmCustomStreamFormat* TQuorvelAppClientServiceHelperProxy::GetStreamFormat(TComponent* AOwner)
{
    // An owner that is not a TDataSet becomes null in the cast and is passed on as null.
    return QuorvelDataLayer()->GetStreamFormat(qobject_cast<TDataSet*>(AOwner));
}

void RegisterQuorvelAppClientServiceHelperProxyUnit()
{
    RegisterServiceHelperProxyClass(ServiceHelperProxyClassOf<TQuorvelAppClientServiceHelperProxy>());
}
