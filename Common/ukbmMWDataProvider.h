#pragma once

#include "Common/qmDataProvider.h"

#include <initializer_list>

class TMWClientQuery;

// A dataset provider whose datasets are middleware client queries.
class TkbmDataProvider : public TqmDBDataProvider
{
    Q_OBJECT
public:
    using TqmDBDataProvider::TqmDBDataProvider;

    // The current dataset as a client query; nullptr when it is none.
    TMWClientQuery* GetQuery();
    void ResolveDatasets(std::initializer_list<TDataSet*> ADataSets);

    void Lock() override;
    void Unlock() override;

protected:
    virtual void DoResolveDatasets(const QList<TDataSet*>& ADataSets) = 0;
    // Resolves the current query in a transaction of its own; its changes then count as
    // stored, so a second save sends nothing again.
    void DoApplyUpdates() override;
};
