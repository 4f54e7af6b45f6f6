#pragma once

#include "Common/uQuorvelDataLayer.h"

// The data layer over middleware client queries: queries, batch opening through
// "OpenQueriesService" and one-transaction resolving. The connection (session and
// resolver) is the subclass's.
class TQuorvelClientDataLayer : public TQuorvelDataLayer
{
    Q_OBJECT
public:
    using TQuorvelDataLayer::TQuorvelDataLayer;

    bool DoOpenQueries(const TDataSetItems& AItems, bool AAutoPopulate, int ARowLimitKind) override;
    // False when the server refused the transaction (its reason is logged).
    bool DoResolveDatasets(const TResolveArray& AResolveArray) override;
    TMWClientQuery* CreateQuery(TComponent* AOwner, const QString& AQueryName,
                                TMWClientQuery* AExisting = nullptr) override;
    // Exception "NOT USING CreateAndConnectResolver for Client".
    void CreateAndConnectResolver() override;
    TMWClientQuery* CreateRawQuery(bool AFlag) override;
    // EInvalidCast for a dataset that is not a client query.
    void SetKeyFields(TDataSet* AQuery, const QString& AKeyFields) override;
    QString GetKeyFields(TDataSet* AQuery) override;
    void SetTableName(TDataSet* AQuery, const QString& AName) override;
    QString GetTableName(TDataSet* AQuery) override;
    void SetSQL(TDataSet* AQuery, const QString& AText) override;
    QString GetSQL(TDataSet* AQuery) override;
};
