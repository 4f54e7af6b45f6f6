#pragma once

#include "memtable/DBTypes.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

// One column of a dataset, as the program reads and writes it. A field belongs to one
// dataset (which frees it); its value is the value of the dataset's active record: the
// current row while browsing, the edit buffer while editing or inserting, the record
// being filtered or calculated inside OnFilterRecord / OnCalcFields.
//
// Data and internal-calculated fields are stored with the rows; calculated and lookup
// fields are worked out for the active record (OnCalcFields, or the lookup dataset).
// Writing a value needs the dataset in edit or insert state (calculated fields: inside
// OnCalcFields) and converts it to the field's type; Null or Unassigned empty the field
// (a variant field keeps Unassigned apart from Null).
class TField
{
public:
    explicit TField(TFieldType dataType);
    virtual ~TField(); // leaves its dataset's field list
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    // A new field of the typed class for the type (TStringField for ftString, …).
    static TField* CreateField(TFieldType dataType);

    // --- identity and layout
    const QString& Name() const { return m_name; } // component name
    void SetName(const QString& value) { m_name = value; }
    const QString& FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& value); // dataset closed
    QString DisplayLabel() const;            // the field name unless set
    void SetDisplayLabel(const QString& value);
    QString DisplayName() const { return DisplayLabel(); }
    TFieldType DataType() const { return m_dataType; }
    TFieldKind FieldKind() const { return m_fieldKind; }
    void SetFieldKind(TFieldKind value); // dataset closed
    bool Calculated() const { return m_fieldKind == fkCalculated || m_fieldKind == fkInternalCalc; }
    bool Lookup() const { return m_fieldKind == fkLookup; }
    bool IsStored() const { return m_fieldKind == fkData || m_fieldKind == fkInternalCalc; }
    bool IsBlob() const;
    int Size() const { return m_size; }
    void SetSize(int value); // dataset closed
    bool Required() const { return m_required; }
    void SetRequired(bool value) { m_required = value; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool value);
    int DisplayWidth() const;
    void SetDisplayWidth(int value);
    const QString& DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString& value);
    const QString& EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString& value) { m_editFormat = value; }
    const QString& Origin() const { return m_origin; }
    void SetOrigin(const QString& value) { m_origin = value; }
    TProviderFlags ProviderFlags() const { return m_providerFlags; }
    void SetProviderFlags(TProviderFlags value) { m_providerFlags = value; }
    // The field made by the dataset at open from its definitions (freed at close), as
    // opposed to a field created by code (kept across close, open and stream loads).
    bool DefaultField() const { return m_defaultField; }

    TDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet* value); // appends to its fields; both datasets closed
    int Index() const;                // position in the dataset's fields, -1 without one
    void SetIndex(int value);
    int FieldNo() const; // 1-based column of a stored field, 0 otherwise

    // --- lookup fields: KeyFields of this dataset matched to LookupKeyFields of
    // LookupDataSet, giving LookupResultField ("A;B" lists of equal length)
    const QString& KeyFields() const { return m_keyFields; }
    void SetKeyFields(const QString& value) { m_keyFields = value; }
    TDataSet* LookupDataSet() const { return m_lookupDataSet; }
    void SetLookupDataSet(TDataSet* value) { m_lookupDataSet = value; }
    const QString& LookupKeyFields() const { return m_lookupKeyFields; }
    void SetLookupKeyFields(const QString& value) { m_lookupKeyFields = value; }
    const QString& LookupResultField() const { return m_lookupResultField; }
    void SetLookupResultField(const QString& value) { m_lookupResultField = value; }

    // --- value of the active record
    QVariant Value() const;
    void SetValue(const QVariant& value);
    QVariant AsVariant() const { return Value(); }
    void SetAsVariant(const QVariant& value) { SetValue(value); }
    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }

    // Typed access. Reading an empty field gives "" / 0 / 0.0 / false / date 0; a value
    // that does not convert raises EConvertError.
    QString AsString() const;
    void SetAsString(const QString& value);
    int AsInteger() const;
    void SetAsInteger(int value);
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 value);
    double AsFloat() const;
    void SetAsFloat(double value);
    Currency AsCurrency() const;
    void SetAsCurrency(Currency value);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& value);

    // The value the record had at the last check point (the value read from the server);
    // the stored value for a record unchanged since; Null for a record inserted since.
    QVariant OldValue() const;

    // Texts for display and for editing; OnGetText / OnSetText replace them. Booleans
    // show "True"/"False", dates and numbers follow the process-wide format settings and
    // DisplayFormat.
    QString DisplayText() const;
    QString Text() const;
    void SetText(const QString& value);

    // The value converted to this field's stored form (what SetValue would store).
    QVariant ConvertValue(const QVariant& value) const;

    // --- events
    TFieldNotifyEvent OnChange;   // after a value was written
    TFieldNotifyEvent OnValidate; // before a value is written; raise to refuse it
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

private:
    friend class TDataSet;
    friend class TFields;
    friend class TkbmCSVStreamFormat;
    QString ValueToString(const QVariant& v) const; // AsString of a given value
    static TField* NewFieldOfClass(TFieldType dataType);
    QString FormatValue(const QVariant& v, bool display) const;
    void CheckInactive() const;

    QString m_name;
    QString m_fieldName;
    QString m_displayLabel;
    QString m_displayFormat;
    QString m_editFormat;
    QString m_origin;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
    TDataSet* m_lookupDataSet = nullptr;
    TDataSet* m_dataSet = nullptr;
    TFieldType m_dataType;
    TFieldKind m_fieldKind = fkData;
    TProviderFlags m_providerFlags = TProviderFlags(pfInUpdate) | pfInWhere;
    int m_size = 0;
    int m_displayWidth = -1;
    int m_slot = -1; // column of a stored field, calc slot of the others
    bool m_required = false;
    bool m_readOnly = false;
    bool m_visible = true;
    bool m_defaultField = false;
};

// Typed field classes, so that code can create and recognise the kind it needs.
#define MEMTABLE_DECLARE_FIELD(Name, Type, DefaultSize) \
    class Name : public TField                          \
    {                                                   \
    public:                                             \
        Name() : TField(Type)                           \
        {                                               \
            if (DefaultSize)                            \
                SetSize(DefaultSize);                   \
        }                                               \
    };

MEMTABLE_DECLARE_FIELD(TStringField, ftString, 20)
MEMTABLE_DECLARE_FIELD(TWideStringField, ftWideString, 20)
MEMTABLE_DECLARE_FIELD(TGuidField, ftGuid, 38)
MEMTABLE_DECLARE_FIELD(TSmallintField, ftSmallint, 0)
MEMTABLE_DECLARE_FIELD(TWordField, ftWord, 0)
MEMTABLE_DECLARE_FIELD(TIntegerField, ftInteger, 0)
MEMTABLE_DECLARE_FIELD(TAutoIncField, ftAutoInc, 0)
MEMTABLE_DECLARE_FIELD(TLargeintField, ftLargeint, 0)
MEMTABLE_DECLARE_FIELD(TBooleanField, ftBoolean, 0)
MEMTABLE_DECLARE_FIELD(TFloatField, ftFloat, 0)
MEMTABLE_DECLARE_FIELD(TCurrencyField, ftCurrency, 0)
MEMTABLE_DECLARE_FIELD(TBCDField, ftBCD, 4)
MEMTABLE_DECLARE_FIELD(TFMTBCDField, ftFMTBcd, 8)
MEMTABLE_DECLARE_FIELD(TDateField, ftDate, 0)
MEMTABLE_DECLARE_FIELD(TTimeField, ftTime, 0)
MEMTABLE_DECLARE_FIELD(TDateTimeField, ftDateTime, 0)
MEMTABLE_DECLARE_FIELD(TSQLTimeStampField, ftTimeStamp, 0)
MEMTABLE_DECLARE_FIELD(TBytesField, ftBytes, 16)
MEMTABLE_DECLARE_FIELD(TVarBytesField, ftVarBytes, 16)
MEMTABLE_DECLARE_FIELD(TBlobField, ftBlob, 0)
MEMTABLE_DECLARE_FIELD(TGraphicField, ftGraphic, 0)
MEMTABLE_DECLARE_FIELD(TMemoField, ftMemo, 0)
MEMTABLE_DECLARE_FIELD(TWideMemoField, ftWideMemo, 0)
MEMTABLE_DECLARE_FIELD(TVariantField, ftVariant, 0)
#undef MEMTABLE_DECLARE_FIELD

// The fields of a dataset in display order.
class TFields
{
public:
    explicit TFields(TDataSet* dataSet) : m_dataSet(dataSet) {}
    int Count() const { return int(m_list.size()); }
    TField* Fields(int index) const; // EListError out of range
    TField* operator[](int index) const { return Fields(index); }
    TField* FindField(const QString& name) const;   // ignoring case; nullptr when absent
    TField* FieldByName(const QString& name) const; // EDatabaseError "Field '%s' not found"
    int IndexOf(const TField* field) const { return int(m_list.indexOf(const_cast<TField*>(field))); }
    QList<TField*>::const_iterator begin() const { return m_list.begin(); }
    QList<TField*>::const_iterator end() const { return m_list.end(); }
    TDataSet* DataSet() const { return m_dataSet; }

private:
    friend class TDataSet;
    friend class TField;
    void Add(TField* field);
    void Remove(TField* field);
    void Move(TField* field, int index);
    void Rehash();

    TDataSet* m_dataSet;
    QList<TField*> m_list;
    QHash<QString, TField*> m_byName; // lower-case names
};
