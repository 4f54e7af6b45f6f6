#pragma once

#include "Common/ukbmMWDataProvider.h"

class TQuorvelDataLayer;

// The program's provider: its datasets are named queries of the data layer.
class TQuorvelDataProvider : public TkbmDataProvider
{
    Q_OBJECT
public:
    using TkbmDataProvider::TkbmDataProvider;

    TQuorvelDataLayer* GetDataLayer();
    // The current query takes the rows of a dataset stream held in AValue; an empty, Null
    // or non-array value leaves it as it is.
    void LoadFromVariant(const QVariant& AValue);

    QVariant GetDBTrueValue() override { return QVariant(-1); }
    // Opens a client query through the data layer (auto-populate, row-limit kind 1); any
    // other dataset is left closed and false returned.
    bool OpenWithParams(TDataSet* ADataSet, const QVariantList& AParams) override;

protected:
    TDataSet* CreateDefaultDataset() override;
    TDataSet* CreateDataset(const QString& AQueryName) override;
    bool IsDatasetModified(TDataSet* ADataSet) override;
    // EQuorvelDataProvider "Unable to resolve datasets: " and the cause for any failure.
    void DoResolveDatasets(const QList<TDataSet*>& ADataSets) override;
};
