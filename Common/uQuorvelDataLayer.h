#pragma once

#include "Common/uQuorvelDataLayer_TypesConstants.h"
#include "memtable/DBTypes.h"
#include "vcl/Classes.h"
#include "vcl/StringList.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <initializer_list>

class TkbmMemTable;
class TqmBusinessComponent;

class TDataSet;
class TField;
class TMWClientQuery;
class TMWClientTransactionResolver;
class TMWPooledSimpleClient;
class TkbmCustomStreamFormat;
class TStringField;
class TBooleanField;
class TCurrencyField;
class TDateTimeField;
class TIntegerField;

// The values of a query's parameters, in parameter order.
using TParamVariantArray = QVariantList;

class TDataPackageParameterRegistration;

// One catalogue entry read out; created per look-up and freed by the caller.
class TQueryItem : public TComponent
{
    Q_OBJECT
public:
    explicit TQueryItem(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    QString QueryText;
    QString ResolveTableName;
    QString ResolveKeyFields;
};

// One query of a batch open with the values of its parameters.
struct TDataSetItem
{
    TParamVariantArray Params;
    TMWClientQuery* Dataset = nullptr;
};
using TDataSetItems = QList<TDataSetItem>;

// What a data-package fetch asks the server for: the package and its parameter values.
class TDataPackageRequest : public TComponent
{
    Q_OBJECT
public:
    explicit TDataPackageRequest(TComponent* AOwner = nullptr);
    QString PackageName;
    TkbmMemTable* Params; // owned; sent closed as Unassigned
};

// A named server-side load of one dataset (simple: a provider method with a number of
// parameters) or of several (composed: its parts, with parameters passed from one part's
// result to another).
class TDataPackageRegistration : public TComponent
{
    Q_OBJECT
public:
    explicit TDataPackageRegistration(TComponent* AOwner = nullptr);

    TStringList Parts; // part name -> its registration (not owned)
    QString PackageName;
    QString ProviderMethod; // "TClass.Method"; empty for a composed package
    bool ComposedFlag = false;
    int ParamCount = 0;
    // Owned through the component tree.
    QList<TDataPackageParameterRegistration*> Parameters;
};

// A value passed from the result of one part (a field of its dataset) to another part, as
// its parameter at IndexPosition.
class TDataPackageParameterRegistration : public TComponent
{
    Q_OBJECT
public:
    explicit TDataPackageParameterRegistration(TComponent* AOwner = nullptr);

    QString SourceField;
    int IndexPosition = 0;
    QString SourcePackage;
    QString TargetPackage;
};

// The process-wide access to the server's data: named queries of the catalogue, raw
// queries, the transaction resolver and data packages, and the SQL, field and package
// helpers around them.
//
// The one instance is made by QuorvelDataLayer() from the registered class; creating a
// second raises EQuorvelDataLayer "Singleton violation for TQuorvelDataLayer". The catalogue
// is read once, by Initialize, right after construction.
class TQuorvelDataLayer : public TComponent
{
    Q_OBJECT
public:
    explicit TQuorvelDataLayer(TComponent* AOwner = nullptr);
    ~TQuorvelDataLayer() override;

    // Loads the catalogue ("select * from queries") and registers the packages. A failure
    // to open the catalogue is logged at ERROR and raised again.
    void Initialize();

    // --- what each kind of data layer supplies
    virtual void FetchDataPackage(TDataPackageRequest* ARequest, QVariant& AResult) = 0;
    virtual TMWPooledSimpleClient* GetSession() = 0;
    virtual bool DoOpenQueries(const TDataSetItems& AItems, bool AAutoPopulate, int ARowLimitKind) = 0;
    virtual bool DoResolveDatasets(const TResolveArray& AResolveArray) = 0;
    // The query of AQueryName (prepared from the catalogue unless the name is empty),
    // owned by AOwner; AExisting is reconfigured instead of making a new one.
    virtual TMWClientQuery* CreateQuery(TComponent* AOwner, const QString& AQueryName,
                                        TMWClientQuery* AExisting = nullptr) = 0;
    virtual void CreateAndConnectResolver() = 0;
    // A query without owner for SQL of the program's own (the catalogue itself).
    virtual TMWClientQuery* CreateRawQuery(bool AFlag) = 0;
    virtual void SetKeyFields(TDataSet* AQuery, const QString& AKeyFields) = 0;
    virtual QString GetKeyFields(TDataSet* AQuery) = 0;
    virtual void SetTableName(TDataSet* AQuery, const QString& AName) = 0;
    virtual QString GetTableName(TDataSet* AQuery) = 0;
    virtual void SetSQL(TDataSet* AQuery, const QString& AText) = 0;
    virtual QString GetSQL(TDataSet* AQuery) = 0;
    // The query's all-data format, or the binary format of the memory tables.
    virtual TkbmCustomStreamFormat* GetStreamFormat(TDataSet* AQuery);
    // The binary format of the memory tables, one object for the whole process.
    static TkbmCustomStreamFormat* BinaryStreamFormat();
    // A new resolver owned by the caller.
    virtual TMWClientTransactionResolver* CreateResolver() = 0;
    virtual QString GetQueryService() = 0;
    virtual QString GetQueryServiceVersion() = 0;

    // --- the catalogue and named queries
    TMWClientQuery* Catalogue() const { return m_catalogue; }
    // The entry of a name (case-insensitive), or nullptr with the reason logged.
    TQueryItem* GetQueryItem(const QString& AQueryName);
    // Exception "Cannot find query '<name>'" for a name not in the catalogue.
    QString GetQueryText(const QString& AQueryName);
    void PrepareQuery(TMWClientQuery* AQuery, const QString& AQueryName, const QString& AExtraCondition);
    // True when the text's " LIMIT " count was reached (more rows may exist).
    bool OpenQuery(TMWClientQuery* AQuery, const TParamVariantArray& AParams, bool AAutoPopulate, int ARowLimitKind);
    bool ExecQuery(TMWClientQuery* AQuery, const TParamVariantArray& AParams, bool AAutoPopulate, int ARowLimitKind);
    void ConfigureClientQuery(TMWClientQuery* AQuery);
    void SetResolveInfo(TMWClientQuery* AQuery, const TQueryItem* AItem);
    static void SetQueryParams(const TParamVariantArray& AValues, TMWClientQuery* AQuery);
    static void AssignParam(QVariant& AParam, const QString& AName, const QVariant& AValue);

    // --- resolving: every dataset of the array in one server transaction
    bool AddToResolveArray(TDataSet* ADataSet, TResolveArray& AResolveArray);
    bool AddChangedToResolveArray(TDataSet* ADataSet, TResolveArray& AResolveArray, bool ALogIt);
    // EQVException "Failed To Resolve Transaction" when the server refuses; the datasets
    // then keep their changes and positions.
    bool ResolveDatasetArray(const TResolveArray& AResolveArray);
    bool ResolveDatasets(std::initializer_list<TDataSet*> ADataSets);

    // --- batch open: one server call for several prepared queries
    bool OpenQueries(std::initializer_list<TMWClientQuery*> AQueries, bool AAutoPopulate, int ARowLimitKind);
    bool OpenDatasetItems(const TDataSetItems& AItems, bool AAutoPopulate, int ARowLimitKind);

    // Replaces the rows with a dataset Variant; the loaded rows count as unchanged.
    void LoadDatasetFromVariant(TkbmMemTable* ADataSet, const QVariant& AValue);
    // Applies a business-object package [data, resolve table, resolve key fields, SQL text]
    // to the query of a TQuorvelBusinessObject; anything that is not an array changes nothing.
    void LoadQueryFromPackage(TqmBusinessComponent* AObject, const QVariant& APackage);
    // Hands the message (and exception) to a new error controller.
    static void LogError(const QString& AMessage, const std::exception* AException);

    // --- data packages. Every failure raises EQuorvelDataLayer.
    TStringList& DataPackages() { return m_dataPackages; }
    virtual void RegisterDataPackages();
    void RegisterDataPackage(const QString& AName, const QString& AProviderMethod, int AParamCount);
    void RegisterComposedDataPackage(const QString& AName, const QStringList& APartNames, bool AComposedFlag);
    // AIndexPosition -1 takes the next free position.
    void RegisterDependentParameter(const QString& APackage, const QString& ASourcePart, const QString& ATargetPart,
                                    const QString& ASourceField, int AIndexPosition);
    bool IsDataPackageRegistered(const QString& AName) const;
    QString GetDataPackageProviderMethod(const QString& AName) const;
    TDataPackageRegistration* FindDataPackage(const QString& AName) const;

    // --- SQL texts
    // Merges ACondition into the SELECT text ASQL (before GROUP BY / ORDER BY), joined by
    // AND or OR, adding WHERE when the outer query has none. A leading AND, OR or WHERE of
    // the condition is dropped as a whole word only. The result ends in ";".
    static QString AddWhereClause(const QString& ASQL, const QString& ACondition, bool AUseAnd);
    // AddWhereClause on every part of a UNION.
    static QString ApplyCriteriaToUnionParts(const QString& ASQL, const QString& ACondition);
    static QString StripTrailingSemicolon(const QString& AText);
    static int LastPos(const QString& ASubText, const QString& AText);
    // Appends "," (unless the list is empty) and the value as an SQL string literal.
    static void AppendQuotedValue(QString& AList, const QString& AValue);
    // The value as an SQL string literal: in single quotes, inner quotes doubled.
    static QString SQLQuotedValue(const QString& AValue);
    // The values of a list of quoted literals ('a', 'b''c' -> a, b'c), as the site selector and
    // the lists of keys write them; other characters outside quotes stay with their value, blanks
    // there are dropped, and a comma there ends the value. Meant to be quoted again
    // (AppendQuotedValue), never spliced.
    static QStringList ParseQuotedValues(const QString& AQuotedList);
    static QString GetSQLDateFormat() { return QString::fromLatin1(SQL_DATE_FORMAT); }
    static QString GetSQLDateTimeFormat() { return QString::fromLatin1(SQL_DATETIME_FORMAT); }
    // The "/*n*/ select" rewrite to "select top n" (see the source for the rules); a text
    // whose "/*" is never closed is returned as it is, unchanged.
    static QString RewriteForRowLimit(const QString& AText, int ARowLimitKind, bool& AChanged);
    // The integer after the first " LIMIT "; -1 without one or when more than an integer
    // follows (" LIMIT 20 OFFSET 5").
    static int GetRowLimit(const QString& AText);

    // --- fields and values
    // True when the field took a new value (and, with APostAfter, the record was posted);
    // false for no such field, an equal value, or a post refused for a missing value.
    static bool SetFieldValue(TDataSet* ADataSet, const QString& AFieldName, const QVariant& AValue, bool APostAfter);
    static bool SetReadOnlyFieldValue(TDataSet* ADataSet, const QString& AFieldName, const QVariant& AValue,
                                      bool APostAfter);
    static bool SetFieldValueIfEmpty(TDataSet* ADataSet, const QString& AFieldName, const QVariant& AValue,
                                     bool APostAfter);
    static void SetFieldRequired(TDataSet* ADataSet, const QString& AFieldName, bool ARequired);
    static void ClearFieldOrigin(TField* AField);
    // A resolve never writes the field into an existing row, nor compares it there; a new
    // row still takes its value (a new booking's "Status").
    static void ExcludeFieldFromUpdates(TField* AField);
    static void InsertRecord(TDataSet* ADataSet, const QString& AKey);
    static void ZeroNullNumericFields(TDataSet* ADataSet);
    static bool IsDataModified(TDataSet* ADataSet);
    static int FieldIndex(TDataSet* ADataSet, const QString& AFieldName);
    static QVariant DefaultValueForType(int AKind);
    static bool DBBoolToBool(qint16 AValue) { return AValue == -1; }
    static qint16 BoolToDBBool(bool AValue) { return AValue ? -1 : 0; }
    static QString GetFieldTypeName(TFieldType AFieldType);
    static void NewGuidKey(QString& AKey);

    // --- field factories: the persistent fields first, then a field owned by the dataset,
    // named after the dataset and the given name (see the source).
    virtual void CreateFields(TDataSet* ADataSet);
    TBooleanField* AddBooleanCalcField(TDataSet* ADataSet, bool AInternalCalc, const QString& AName, bool AForceNew);
    TStringField* AddStringCalcField(TDataSet* ADataSet, bool AInternalCalc, const QString& AName, int ASize,
                                     bool AForceNew);
    TBooleanField* AddBooleanField(TDataSet* ADataSet, const QString& AName, const QString& ALabel);
    TCurrencyField* AddCurrencyField(TDataSet* ADataSet, const QString& AName, const QString& ALabel);
    TDateTimeField* AddDateTimeField(TDataSet* ADataSet, const QString& AName, const QString& ALabel);
    TIntegerField* AddIntegerField(TDataSet* ADataSet, const QString& AName, const QString& ALabel);
    TStringField* AddStringField(TDataSet* ADataSet, const QString& AName, int ASize, const QString& ALabel);
    TStringField* AddLookupField(TDataSet* ADataSet, const QString& AName, int ASize, const QString& AKeyFields,
                                 TDataSet* ALookupDataSet, const QString& ALookupKeyFields,
                                 const QString& AResultField);

protected:
    // Makes the persistent fields of a dataset from its definitions.
    static void CreateFieldsFromDefs(TDataSet* ADataSet);
    // Set by DoResolveDatasets when the server refused: its reason, in the server's words,
    // shown under "Failed To Resolve Transaction".
    void SetResolveRefusal(const QString& AReason) { m_resolveRefusal = AReason; }

private:
    template <class F>
    F* NewField(TDataSet* ADataSet, const QString& AName, const QString& ALabel, bool AStripDash);
    template <class F>
    F* AddDataField(TDataSet* ADataSet, const QString& AName, const QString& ALabel, bool AStripDash, int ASize = 0);
    bool OpenOrExec(bool AOpen, TMWClientQuery* AQuery, const TParamVariantArray& AParams, bool AAutoPopulate,
                    int ARowLimitKind);

    TStringList m_dataPackages;
    TMWClientQuery* m_catalogue = nullptr;
    QString m_resolveRefusal;
};

// The class QuorvelDataLayer() makes its instance from: the application's data-layer class.
using TQuorvelDataLayerClass = std::function<TQuorvelDataLayer*()>;
void RegisterQuorvelDataLayerClass(TQuorvelDataLayerClass AClass);
// The instance, made and initialised on first use; EQuorvelDataLayer "No DataLayerClass
// registered" when no class is registered. A failed creation leaves no instance.
TQuorvelDataLayer* QuorvelDataLayer();
// Frees the instance (program shutdown; tests).
void FreeQuorvelDataLayer();
