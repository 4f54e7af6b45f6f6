#pragma once

#include "contracts/QueryServiceContract.h"

#include "memtable/kbmMemTable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class TMWPooledSimpleClient;

// One parameter of a client query: ":name" in its SQL text.
struct TMWParam
{
    QString Name;
    QVariant Value; // Unassigned until set
};

// A dataset filled by a named query service on the server. The SQL is run as written on
// the server (its dialect layer translates it); parameters are bound there, never spliced.
// Field definitions are fetched once per SQL text in the process: later opens of the same
// text receive the rows only.
class TMWClientQuery : public TkbmMemTable
{
    Q_OBJECT
public:
    enum TTransactionOperation { mwtoResolve, mwtoExecute };

    explicit TMWClientQuery(TComponent* AOwner = nullptr);

    TMWPooledSimpleClient* Client() const { return m_client; }
    void SetClient(TMWPooledSimpleClient* client) { m_client = client; }
    const QString& QueryService() const { return m_queryService; }
    void SetQueryService(const QString& value) { m_queryService = value; }
    const QString& QueryServiceVersion() const { return m_queryServiceVersion; }
    void SetQueryServiceVersion(const QString& value) { m_queryServiceVersion = value; }

    const QString& SQL() const { return m_sql; }
    // With ParamCheck the parameters are rebuilt from the text (values of names kept).
    void SetSQL(const QString& text);
    bool ParamCheck() const { return m_paramCheck; }
    void SetParamCheck(bool value) { m_paramCheck = value; }

    QList<TMWParam>& Params() { return m_params; }
    const QList<TMWParam>& Params() const { return m_params; }
    int ParamCount() const { return int(m_params.size()); }
    TMWParam* FindParam(const QString& name);   // case-insensitive; nullptr when absent
    TMWParam& ParamByName(const QString& name); // EDatabaseError "Parameter '%s' not found"

    const QString& TableName() const { return m_tableName; }
    void SetTableName(const QString& value) { m_tableName = value; }
    const QString& KeyFields() const { return m_keyFields; }
    void SetKeyFields(const QString& value) { m_keyFields = value; }
    bool AutoPopulateOnOpen() const { return m_autoPopulate; }
    void SetAutoPopulateOnOpen(bool value) { m_autoPopulate = value; }
    TTransactionOperation TransactionOperation() const { return m_operation; }
    void SetTransactionOperation(TTransactionOperation value) { m_operation = value; }

    // Fetches the rows (with AutoPopulateOnOpen) and opens; the loaded rows count as
    // unchanged. Server errors raise EMWServerError with the server's message.
    void Open();
    // Runs the statement on the server in a transaction of its own; the rows affected.
    int ExecSQL();

    // A row of this dataset that the server refused in a resolve (someone else changed or
    // deleted it since it was read): the row's key values joined by ";" and the server's
    // message. Called before the resolve raises.
    std::function<void(TMWClientQuery* DataSet, const QString& Key, const QString& Message)> OnResolveError;

    // ":name" parameters of a text in order of first appearance (not in strings, quoted
    // names or comments; "::" is a cast).
    static QStringList ParseParamNames(const QString& sql);
    static void ClearFieldDefsCache();

private:
    TMWPooledSimpleClient* CheckClient() const;
    // One fetch; with AFromCache the cached definitions of the text are used when there are
    // any. False when the reply cannot be read with them (they are dropped).
    bool OpenWithDefs(bool AFromCache);

    TMWPooledSimpleClient* m_client = nullptr;
    QString m_queryService = QString::fromLatin1(QueryServiceContract::Service);
    QString m_queryServiceVersion = QString::fromLatin1(QueryServiceContract::Version);
    QString m_sql;
    bool m_paramCheck = true;
    QList<TMWParam> m_params;
    QString m_tableName;
    QString m_keyFields;
    bool m_autoPopulate = true;
    TTransactionOperation m_operation = mwtoResolve;
};

// Sends the changes of several datasets to the server's query service, applied there in
// one transaction: all or nothing. Client queries in mwtoExecute mode are executed in the
// same transaction. Rows changed by someone else since they were read are refused
// (EMWServerError with the server's message, after the dataset's OnResolveError) and nothing
// is written.
//
// Which column a field writes: a field whose Origin is "table.column" writes that column of
// the resolve table (another table's field is not written); once any field of a dataset has
// an origin, its fields without one are not written. A field without pfInUpdate is written
// by inserts only, one without pfInWhere is left out of the stale-row comparison.
class TMWClientTransactionResolver : public QObject
{
    Q_OBJECT
public:
    explicit TMWClientTransactionResolver(TMWPooledSimpleClient* client = nullptr, QObject* parent = nullptr);

    TMWPooledSimpleClient* Client() const { return m_client; }
    void SetClient(TMWPooledSimpleClient* client) { m_client = client; }
    const QString& QueryService() const { return m_queryService; }
    void SetQueryService(const QString& value) { m_queryService = value; }
    const QString& QueryServiceVersion() const { return m_queryServiceVersion; }
    void SetQueryServiceVersion(const QString& value) { m_queryServiceVersion = value; }

    // True when the server applied everything; false when there was nothing to send. The
    // datasets keep their change logs: the caller checks them in.
    bool Resolve(const QList<TkbmCustomMemTable*>& datasets);

    // The column each stored field of the dataset writes ("" for none), by the rule above.
    static QStringList TargetColumns(const TkbmCustomMemTable& table, const QString& tableName);

private:
    TMWPooledSimpleClient* m_client;
    QString m_queryService = QString::fromLatin1(QueryServiceContract::Service);
    QString m_queryServiceVersion = QString::fromLatin1(QueryServiceContract::Version);
};
