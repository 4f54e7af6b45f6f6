#pragma once

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelServiceHelper.h"

// Opens several prepared queries in one server call ("OpenQueriesService"). One instance
// per process; EQuorvelServiceHelper "Singleton violation for TOpenQueriesServiceHelper"
// for a second.
class TOpenQueriesServiceHelper : public TQuorvelServiceHelper
{
    Q_OBJECT
public:
    explicit TOpenQueriesServiceHelper(TComponent* AOwner = nullptr);
    ~TOpenQueriesServiceHelper() override;

    static TOpenQueriesServiceHelper* Instance(); // made on first use
    static void FreeInstance();

    // Sends [SQL texts, parameter arrays (Null for a query without parameters), auto-populate,
    // row-limit kind]; each dataset of the reply's element 2 is loaded into its query (an
    // empty or missing one leaves the query as it was). Returns the reply's element 0.
    bool OpenQueries(const TDataSetItems& AItems, bool AAutoPopulate, int ARowLimitKind);
};
