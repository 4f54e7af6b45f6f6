/*
 * Creates, configures, opens and saves middleware client queries for the data layer. Saving
 * gathers the datasets into one list for a resolver and turns a server refusal into a false result
 * with a stored reason. Datasets arrive as plain TDataSet pointers and are narrowed in two ways:
 * resolving and the key-field methods raise an error on another type, while the table-name and SQL
 * methods ignore it or return an empty string.
 */
#include "Common/uQuorvelClientDataLayer.h"

#include "Common/uOpenQueriesServiceHelper.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"

#include <memory>

namespace {

TMWClientQuery* ClientQuery(TDataSet* ds)
{
    auto* query = qobject_cast<TMWClientQuery*>(ds);
    // qobject_cast also gives null for a null ds, so a missing dataset raises the same error as
    // one of the wrong type.
    if (!query)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return query;
}

} // namespace

bool TQuorvelClientDataLayer::DoOpenQueries(const TDataSetItems& AItems, bool AAutoPopulate, int ARowLimitKind)
{
    return TOpenQueriesServiceHelper::Instance()->OpenQueries(AItems, AAutoPopulate, ARowLimitKind);
}

bool TQuorvelClientDataLayer::DoResolveDatasets(const TResolveArray& AResolveArray)
{
    // Filled before the resolver exists and outside the try, so one wrong dataset ends the save
    // with EInvalidCast before anything is resolved.
    QList<TkbmCustomMemTable*> tables;
    for (TDataSet* ds : AResolveArray)
        tables.append(ClientQuery(ds));
    std::unique_ptr<TMWClientTransactionResolver> resolver(CreateResolver());
    try {
        // Only EMWServerError becomes a false result. Other exceptions reach the caller, and the
        // unique_ptr frees the resolver on either path.
        return resolver->Resolve(tables);
    } catch (const EMWServerError& e) {
        // The server refused and wrote nothing: a failed transaction, with its reason kept.
        LogError(QStringLiteral("Resolve refused by the server"), &e);
        SetResolveRefusal(e.Message());
        return false;
    }
}

TMWClientQuery* TQuorvelClientDataLayer::CreateQuery(TComponent* AOwner, const QString& AQueryName,
                                                     TMWClientQuery* AExisting)
{
    // A query passed in is reconfigured in place, and AOwner is then unused.
    TMWClientQuery* query = AExisting ? AExisting : new TMWClientQuery(AOwner);
    query->SetClient(GetSession());
    query->SetQueryService(GetQueryService());
    query->SetQueryServiceVersion(GetQueryServiceVersion());
    query->SetAllDataFormat(GetStreamFormat(query));
    query->SetParamCheck(true);
    // Preparing comes last, once the session, service and data format are set on the query; an
    // empty name leaves it configured but unprepared.
    if (!AQueryName.isEmpty())
        PrepareQuery(query, AQueryName, QString());
    return query;
}

void TQuorvelClientDataLayer::CreateAndConnectResolver()
{
    throw Exception(QStringLiteral("NOT USING CreateAndConnectResolver for Client"));
}

TMWClientQuery* TQuorvelClientDataLayer::CreateRawQuery(bool)
{
    // Created without an owner, whatever the flag says, unlike a new query from CreateQuery.
    auto* query = new TMWClientQuery();
    query->SetQueryService(GetQueryService());
    query->SetQueryServiceVersion(GetQueryServiceVersion());
    ConfigureClientQuery(query);
    return query;
}

void TQuorvelClientDataLayer::SetKeyFields(TDataSet* AQuery, const QString& AKeyFields)
{
    ClientQuery(AQuery)->SetKeyFields(AKeyFields);
}

QString TQuorvelClientDataLayer::GetKeyFields(TDataSet* AQuery)
{
    return ClientQuery(AQuery)->KeyFields();
}

void TQuorvelClientDataLayer::SetTableName(TDataSet* AQuery, const QString& AName)
{
    if (auto* query = qobject_cast<TMWClientQuery*>(AQuery))
        query->SetTableName(AName);
}

QString TQuorvelClientDataLayer::GetTableName(TDataSet* AQuery)
{
    auto* query = qobject_cast<TMWClientQuery*>(AQuery);
    return query ? query->TableName() : QString();
}

void TQuorvelClientDataLayer::SetSQL(TDataSet* AQuery, const QString& AText)
{
    if (auto* query = qobject_cast<TMWClientQuery*>(AQuery))
        query->SetSQL(AText);
}

QString TQuorvelClientDataLayer::GetSQL(TDataSet* AQuery)
{
    auto* query = qobject_cast<TMWClientQuery*>(AQuery);
    return query ? query->SQL() : QString();
}
