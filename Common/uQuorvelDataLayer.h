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

#include <initializer_list>

class TDataSet;
class TField;
class TStringField;
class TBooleanField;
class TCurrencyField;
class TDateTimeField;
class TIntegerField;

// The values of a query's parameters, in parameter order.
using TParamVariantArray = QVariantList;

class TDataPackageParameterRegistration;

// A named server-side load of one dataset (simple: a provider method with a number of
// parameters) or of several (composed: its parts, with parameters passed from one part's
// result to another).
class TDataPackageRegistration : public TComponent
{
    Q_OBJECT
public:
    explicit TDataPackageRegistration(TComponent* AOwner = nullptr);

    TStringList Parts;           // part name -> its registration (not owned)
    QString PackageName;
    QString ProviderMethod;      // "TClass.Method"; empty for a composed package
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
class TQuorvelDataLayer : public TComponent
{
    Q_OBJECT
public:
    explicit TQuorvelDataLayer(TComponent* AOwner = nullptr);
    ~TQuorvelDataLayer() override;

    // --- data packages. Every failure raises EQuorvelDataLayer.
    TStringList& DataPackages() { return m_dataPackages; }
    virtual void RegisterDataPackages();
    void RegisterDataPackage(const QString& AName, const QString& AProviderMethod, int AParamCount);
    void RegisterComposedDataPackage(const QString& AName, const QStringList& APartNames,
                                     bool AComposedFlag);
    // AIndexPosition -1 takes the next free position.
    void RegisterDependentParameter(const QString& APackage, const QString& ASourcePart,
                                    const QString& ATargetPart, const QString& ASourceField,
                                    int AIndexPosition);
    bool IsDataPackageRegistered(const QString& AName) const;
    QString GetDataPackageProviderMethod(const QString& AName) const;
    TDataPackageRegistration* FindDataPackage(const QString& AName) const;

    // --- SQL texts
    // Merges ACondition into the SELECT text ASQL (before GROUP BY / ORDER BY), joined by
    // AND or OR, adding WHERE when the outer query has none. The result ends in ";".
    static QString AddWhereClause(const QString& ASQL, const QString& ACondition, bool AUseAnd);
    // AddWhereClause on every part of a UNION.
    static QString ApplyCriteriaToUnionParts(const QString& ASQL, const QString& ACondition);
    static QString StripTrailingSemicolon(const QString& AText);
    static int LastPos(const QString& ASubText, const QString& AText);
    // Appends "," (unless the list is empty) and the value as an SQL string literal.
    static void AppendQuotedValue(QString& AList, const QString& AValue);
    // The value as an SQL string literal: in single quotes, inner quotes doubled.
    static QString SQLQuotedValue(const QString& AValue);
    static QString GetSQLDateFormat() { return QString::fromLatin1(SQL_DATE_FORMAT); }
    static QString GetSQLDateTimeFormat() { return QString::fromLatin1(SQL_DATETIME_FORMAT); }
    // The "/*n*/ select" rewrite to "select top n" (see the source for the rules).
    static QString RewriteForRowLimit(const QString& AText, int ARowLimitKind, bool& AChanged);
    // -1 without " LIMIT "; otherwise the integer after it (EConvertError when none).
    static int GetRowLimit(const QString& AText);

    // --- fields and values
    static bool SetFieldValue(TDataSet* ADataSet, const QString& AFieldName, const QVariant& AValue,
                              bool APostAfter);
    static bool SetReadOnlyFieldValue(TDataSet* ADataSet, const QString& AFieldName,
                                      const QVariant& AValue, bool APostAfter);
    static bool SetFieldValueIfEmpty(TDataSet* ADataSet, const QString& AFieldName,
                                     const QVariant& AValue, bool APostAfter);
    static void SetFieldRequired(TDataSet* ADataSet, const QString& AFieldName, bool ARequired);
    static void ClearFieldOrigin(TField* AField);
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
    TBooleanField* AddBooleanCalcField(TDataSet* ADataSet, bool AInternalCalc, const QString& AName,
                                       bool AForceNew);
    TStringField* AddStringCalcField(TDataSet* ADataSet, bool AInternalCalc, const QString& AName,
                                     int ASize, bool AForceNew);
    TBooleanField* AddBooleanField(TDataSet* ADataSet, const QString& AName, const QString& ALabel);
    TCurrencyField* AddCurrencyField(TDataSet* ADataSet, const QString& AName, const QString& ALabel);
    TDateTimeField* AddDateTimeField(TDataSet* ADataSet, const QString& AName, const QString& ALabel);
    TIntegerField* AddIntegerField(TDataSet* ADataSet, const QString& AName, const QString& ALabel);
    TStringField* AddStringField(TDataSet* ADataSet, const QString& AName, int ASize,
                                 const QString& ALabel);
    TStringField* AddLookupField(TDataSet* ADataSet, const QString& AName, int ASize,
                                 const QString& AKeyFields, TDataSet* ALookupDataSet,
                                 const QString& ALookupKeyFields, const QString& AResultField);

protected:
    // Makes the persistent fields of a dataset from its definitions.
    static void CreateFieldsFromDefs(TDataSet* ADataSet);

private:
    template <class F>
    F* NewField(TDataSet* ADataSet, const QString& AName, const QString& ALabel, bool AStripDash);

    TStringList m_dataPackages;
};
