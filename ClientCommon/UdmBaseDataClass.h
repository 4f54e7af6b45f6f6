#pragma once

#include "Common/uQuorvelApplication.h"
#include "vcl/Classes.h"

#include <QString>
#include <QStringList>

#include <memory>

class TDataSet;
class TkbmBinaryStreamFormat;
class TDataSource;
class TMWClientQuery;
class TMWClientTransactionResolver;
class TMWPooledSimpleClient;
class TdmDBFuncs;

// The base of every data module that talks to the server: at creation it binds each client
// query it owns, and its transaction resolver, to the program's one server connection, and
// it gives its descendants a few dataset operations.
class TdmBaseDataClass : public TComponent
{
    Q_OBJECT
public:
    // AClient: the pooled client to bind to; nullptr takes the one of the application's
    // connection (TdmDBFuncs).
    explicit TdmBaseDataClass(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmBaseDataClass() override;

    TMWClientQuery* ClientQuery1() const { return m_clientQuery1; }
    TMWClientTransactionResolver* kbmMWClientTransactionResolver1() const { return m_resolver; }
    TDataSource* TEMP_DATA_SOURCE() const { return m_tempDataSource; }
    TMWPooledSimpleClient* kbmmwPlClient() const { return m_client; }

    // The connection's next numeric key, prefix "#".
    QString GetNextID();
    // The application's server connection; nullptr when the program has none.
    static TdmDBFuncs* ProgramConnection();
    static void EditDataset(TDataSet* ADataSet);
    // EAssertionFailed unless the dataset is open and editing or inserting; then every null
    // small integer, integer, float, currency or BCD field becomes 0.
    static void NullToZeroInts(TDataSet* ADataSet);
    // When editing or inserting: NullToZeroInts, then post. Otherwise nothing.
    static void PostDataset(TDataSet* ADataSet);
    void CloseQueries();
    // Appends " AND " (or starts " WHERE ") and one group of conditions, one per field joined
    // by " OR ": ("table"."field" = 'value'), or LIKE when the value holds "%" or "*" (each
    // "*" becomes "%"). Values are quoted with inner quotes doubled. An empty value adds nothing.
    static void AddWhereFilter(QString& AWhere, const QStringList& AFieldNames, const QString& ATableName,
                               const QString& AValue);
    // The vehicle and client searches' name of AddWhereFilter.
    static void AddMultiFieldCondition(QString& AWhere, const QStringList& AFieldNames, const QString& ATableName,
                                       const QString& AValue)
    {
        AddWhereFilter(AWhere, AFieldNames, ATableName, AValue);
    }

protected:
    // Binds the module's client queries and resolver (also those a descendant made before).
    void BindToConnection();

private:
    TMWClientQuery* m_clientQuery1;
    TMWClientTransactionResolver* m_resolver;
    TDataSource* m_tempDataSource;
    TMWPooledSimpleClient* m_client = nullptr;
};

// The base of the report data modules: the base data module's client query and transaction
// resolver with the binary stream format the reports' dataset streams are read in.
class TdmReportBase : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TdmReportBase(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmReportBase() override;

    TkbmBinaryStreamFormat* kbmBinaryStreamFormat1() const { return m_streamFormat.get(); }

private:
    std::unique_ptr<TkbmBinaryStreamFormat> m_streamFormat;
};
