/*
 * Fields are typed accessors over a dataset: reads and writes pass through Value and SetValue to
 * the owning dataset, and the As... methods convert on the way. Text for display and editing comes
 * from FormatValue unless a handler supplies it, and typed text returns through SetText. Name,
 * kind, size and owner change only while the dataset is closed, whereas display properties may
 * change at any time and announce LayoutChanged. TFields keeps the ordered list plus a lower-case
 * name map, which must be rehashed whenever a listed field is renamed or removed.
 */
#include "memtable/Field.h"

#include "memtable/DataSet.h"
#include "memtable/FieldValue.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"
#include "vcl/FormatSettings.h"
#include "vcl/NumberFormat.h"
#include "vcl/Variants.h"

TField::TField(TFieldType dataType) : m_dataType(dataType) {}

TField::~TField()
{
    // Takes the field out of the dataset's list and name map, which would otherwise keep a
    // dangling pointer.
    if (m_dataSet)
        m_dataSet->m_fields.Remove(this);
}

TField* TField::CreateField(TFieldType dataType)
{
    TField* f = NewFieldOfClass(dataType);
    f->m_dataType = dataType; // the class may serve several types (fixed char, fmt memo …)
    return f;
}

// Related types share a class, so the object alone does not tell the requested type: ftOraClob
// yields a TMemoField, and CreateField then records the exact type. A type without a case raises,
// so the result is never null.
TField* TField::NewFieldOfClass(TFieldType dataType)
{
    switch (dataType) {
    case ftString:
    case ftFixedChar: return new TStringField;
    case ftWideString:
    case ftFixedWideChar: return new TWideStringField;
    case ftGuid: return new TGuidField;
    case ftSmallint: return new TSmallintField;
    case ftWord: return new TWordField;
    case ftInteger: return new TIntegerField;
    case ftAutoInc: return new TAutoIncField;
    case ftLargeint: return new TLargeintField;
    case ftBoolean: return new TBooleanField;
    case ftFloat: return new TFloatField;
    case ftCurrency: return new TCurrencyField;
    case ftBCD: return new TBCDField;
    case ftFMTBcd: return new TFMTBCDField;
    case ftDate: return new TDateField;
    case ftTime: return new TTimeField;
    case ftDateTime: return new TDateTimeField;
    case ftTimeStamp:
    case ftOraTimeStamp: return new TSQLTimeStampField;
    case ftBytes: return new TBytesField;
    case ftVarBytes: return new TVarBytesField;
    case ftBlob:
    case ftTypedBinary:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftOraBlob: return new TBlobField;
    case ftGraphic: return new TGraphicField;
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob: return new TMemoField;
    case ftWideMemo: return new TWideMemoField;
    case ftVariant: return new TVariantField;
    default: throw EDatabaseError(QStringLiteral("Field type %1 is not supported").arg(int(dataType)));
    }
}

void TField::CheckInactive() const
{
    // A field without a dataset passes, so it can be set up freely before it is attached.
    if (m_dataSet && m_dataSet->Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TField::SetFieldName(const QString& value)
{
    CheckInactive();
    if (m_dataSet) {
        TField* other = m_dataSet->m_fields.FindField(value);
        // Lookup ignores case, so renaming "Name" to "NAME" finds this very field, which must not
        // count as a duplicate.
        if (other && other != this)
            throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(value));
    }
    m_fieldName = value;
    // The map still holds the old name. Rehash reads FieldName(), so it has to follow the
    // assignment.
    if (m_dataSet)
        m_dataSet->m_fields.Rehash();
}

QString TField::DisplayLabel() const
{
    return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel;
}

void TField::SetDisplayLabel(const QString& value)
{
    m_displayLabel = value;
    if (m_dataSet)
        m_dataSet->Emit(&TDataSet::LayoutChanged);
}

void TField::SetFieldKind(TFieldKind value)
{
    CheckInactive();
    m_fieldKind = value;
}

bool TField::IsBlob() const
{
    return IsBlobFieldType(m_dataType);
}

void TField::SetSize(int value)
{
    CheckInactive();
    m_size = value;
}

void TField::SetVisible(bool value)
{
    if (m_visible == value)
        return;
    m_visible = value;
    if (m_dataSet)
        m_dataSet->Emit(&TDataSet::LayoutChanged);
}

int TField::DisplayWidth() const
{
    // A negative width means none was set; an explicit 0 is kept. Otherwise a sized text field
    // uses its size, so a string of size 30 is 30 wide, and other fields, memos included, get 10.
    if (m_displayWidth >= 0)
        return m_displayWidth;
    if (IsStringFieldType(m_dataType) && !IsBlob() && m_size > 0)
        return m_size;
    return 10;
}

void TField::SetDisplayWidth(int value)
{
    m_displayWidth = value;
    if (m_dataSet)
        m_dataSet->Emit(&TDataSet::LayoutChanged);
}

void TField::SetDisplayFormat(const QString& value)
{
    m_displayFormat = value;
    if (m_dataSet)
        m_dataSet->Emit(&TDataSet::LayoutChanged);
}

void TField::SetDataSet(TDataSet* value)
{
    if (m_dataSet == value)
        return;
    // All checks come before the first change: old and new dataset must be closed and the name
    // free in the new one. A failure therefore leaves the field with its previous owner.
    if (value && value->Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    CheckInactive();
    if (value && !m_fieldName.isEmpty() && value->m_fields.FindField(m_fieldName))
        throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(m_fieldName));
    if (m_dataSet)
        m_dataSet->m_fields.Remove(this);
    m_dataSet = value;
    // A field attached through this call no longer counts as a default field.
    m_defaultField = false;
    if (m_dataSet)
        m_dataSet->m_fields.Add(this);
}

int TField::Index() const
{
    return m_dataSet ? m_dataSet->m_fields.IndexOf(this) : -1;
}

void TField::SetIndex(int value)
{
    if (m_dataSet) {
        m_dataSet->m_fields.Move(this, value);
        m_dataSet->Emit(&TDataSet::LayoutChanged);
    }
}

int TField::FieldNo() const
{
    // Numbers stored columns from 1, so slot 0 gives 1. A field that is not stored or not yet
    // bound to a column gives 0.
    return (IsStored() && m_slot >= 0) ? m_slot + 1 : 0;
}

static TDataSet* CheckDataSet(const TField* f, TDataSet* ds)
{
    if (!ds)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(f->FieldName()));
    return ds;
}

QVariant TField::Value() const
{
    return CheckDataSet(this, m_dataSet)->GetFieldValue(this);
}

void TField::SetValue(const QVariant& value)
{
    CheckDataSet(this, m_dataSet)->SetFieldValue(this, value);
}

bool TField::IsNull() const
{
    return IsEmptyValue(Value());
}

QVariant TField::ConvertValue(const QVariant& value) const
{
    // Goes to the stored form and back, so the result has the field's own type rather than the
    // caller's. It needs no dataset, unlike Value.
    return ToFieldValue(ToStoredValue(value, m_dataType, m_size, m_fieldName), m_dataType);
}

QString TField::AsString() const
{
    return ValueToString(Value());
}

// Takes the value as an argument instead of reading the active record, so it can serve values from
// other rows too. An empty value gives an empty string.
QString TField::ValueToString(const QVariant& v) const
{
    if (IsEmptyValue(v))
        return QString();
    switch (m_dataType) {
    case ftBoolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ftDate: return DateToStr(v.value<TDateTime>());
    case ftTime: return TimeToStr(v.value<TDateTime>());
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp: return DateTimeToStr(v.value<TDateTime>());
    case ftFloat:
    case ftFMTBcd: return FloatToStr(v.toDouble());
    case ftCurrency:
    case ftBCD: return CurrToStr(v.value<Currency>());
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftParadoxOle:
    case ftDBaseOle:
    // Bytes are read as UTF-8, the counterpart of AsBytes, which encodes text as UTF-8. Sequences
    // that are not valid UTF-8 are replaced, so binary content should be read with AsBytes.
    case ftOraBlob: return QString::fromUtf8(v.toByteArray());
    default: return v.typeId() == QMetaType::QString ? v.toString() : VarToStr(v);
    }
}

void TField::SetAsString(const QString& value)
{
    // Empty text clears a number, date or boolean field, where converting "" would make no sense.
    // Text, variant and blob fields receive the empty string itself.
    if (value.isEmpty() && !IsStringFieldType(m_dataType) && m_dataType != ftVariant && !IsBlob()) {
        SetValue(QVariant());
        return;
    }
    SetValue(value);
}

int TField::AsInteger() const
{
    const QVariant v = Value();
    // An empty value reads as 0, as it does in the other numeric getters; only IsNull tells it
    // from a stored 0.
    return IsEmptyValue(v) ? 0 : VarAsInteger(v);
}
void TField::SetAsInteger(int value)
{
    SetValue(value);
}
qint64 TField::AsLargeInt() const
{
    const QVariant v = Value();
    return IsEmptyValue(v) ? 0 : VarAsInt64(v);
}
void TField::SetAsLargeInt(qint64 value)
{
    SetValue(qlonglong(value));
}
double TField::AsFloat() const
{
    const QVariant v = Value();
    return IsEmptyValue(v) ? 0.0 : VarAsDouble(v);
}
void TField::SetAsFloat(double value)
{
    SetValue(value);
}

Currency TField::AsCurrency() const
{
    const QVariant v = Value();
    if (IsEmptyValue(v))
        return Currency();
    // A value already held as Currency is taken as it is; only other types go through the variant
    // conversion. AsDateTime does the same for TDateTime.
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    return VarAsCurrency(v);
}

void TField::SetAsCurrency(Currency value)
{
    SetValue(QVariant::fromValue(value));
}

TDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (IsEmptyValue(v))
        return TDateTime();
    if (v.metaType() == QMetaType::fromType<TDateTime>())
        return v.value<TDateTime>();
    return VarAsDateTime(v);
}

void TField::SetAsDateTime(TDateTime value)
{
    SetValue(QVariant::fromValue(value));
}
bool TField::AsBoolean() const
{
    const QVariant v = Value();
    return IsEmptyValue(v) ? false : VarAsBoolean(v);
}
void TField::SetAsBoolean(bool value)
{
    SetValue(value);
}

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    if (IsEmptyValue(v))
        return QByteArray();
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

void TField::SetAsBytes(const QByteArray& value)
{
    SetValue(value);
}

QVariant TField::OldValue() const
{
    return CheckDataSet(this, m_dataSet)->GetOldFieldValue(this);
}

QString TField::FormatValue(const QVariant& v, bool display) const
{
    if (IsEmptyValue(v))
        return QString();
    // Edit text falls back to the display format when no edit format is set, so setting only
    // DisplayFormat affects both texts of a numeric field.
    const QString& fmt = display ? m_displayFormat : (m_editFormat.isEmpty() ? m_displayFormat : m_editFormat);
    switch (m_dataType) {
    case ftCurrency:
    case ftBCD:
        if (!fmt.isEmpty())
            return FormatCurr(fmt, v.value<Currency>());
        // Without a format, only the display text of ftCurrency gets the currency style. Its edit
        // text, and both texts of ftBCD, are plain numbers.
        if (display && m_dataType == ftCurrency)
            return CurrToStrF(v.value<Currency>(), ffCurrency, FormatSettings().CurrencyDecimals);
        return CurrToStr(v.value<Currency>());
    case ftFloat:
    case ftFMTBcd:
    case ftSmallint:
    case ftWord:
    case ftInteger:
    case ftAutoInc:
    case ftLargeint:
        if (!fmt.isEmpty())
            return FormatFloat(fmt, VarAsDouble(v));
        return ValueToString(v);
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
        // Dates differ from numbers: the display format applies to display text only, and edit
        // text keeps the form that AsString gives.
        if (display && !m_displayFormat.isEmpty())
            return FormatDateTime(m_displayFormat, v.value<TDateTime>());
        return ValueToString(v);
    default: return ValueToString(v);
    }
}

QString TField::DisplayText() const
{
    // A handler replaces the formatting entirely: whatever it leaves in text is the result, even
    // an empty string. Its last argument is true here and false in Text().
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<TField*>(this), text, true);
        return text;
    }
    return FormatValue(Value(), true);
}

QString TField::Text() const
{
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<TField*>(this), text, false);
        return text;
    }
    return FormatValue(Value(), false);
}

void TField::SetText(const QString& value)
{
    // With a handler set, nothing is stored here; the handler itself has to assign the value.
    if (OnSetText) {
        OnSetText(this, value);
        return;
    }
    // Empty text skips this branch and reaches SetAsString, which clears the field.
    if ((m_dataType == ftCurrency || m_dataType == ftBCD) && !value.isEmpty()) {
        // the display text carries the currency sign; the edit text may too
        QString plain = value;
        // With "$" and "," as settings, "$1,234.50" becomes "1234.50" before it is parsed.
        // Trimming comes last because removing a sign set apart by a blank leaves that blank
        // behind.
        plain.remove(FormatSettings().CurrencyString);
        plain.remove(FormatSettings().ThousandSeparator);
        SetValue(QVariant::fromValue(StrToCurr(plain.trimmed())));
        return;
    }
    SetAsString(value);
}

// --- TFields

TField* TFields::Fields(int index) const
{
    if (index < 0 || index >= m_list.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_list[index];
}

TField* TFields::FindField(const QString& name) const
{
    // Returns null for an unknown name; FieldByName is the variant that raises.
    return m_byName.value(name.toLower(), nullptr);
}

TField* TFields::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

void TFields::Add(TField* field)
{
    m_list.append(field);
    // An unnamed field is listed but cannot be found by name until SetFieldName rehashes the map.
    if (!field->FieldName().isEmpty())
        m_byName.insert(field->FieldName().toLower(), field);
}

void TFields::Remove(TField* field)
{
    m_list.removeOne(field);
    // Rebuilding from the list, rather than dropping one key, keeps any remaining field of the
    // same name findable.
    Rehash();
}

void TFields::Move(TField* field, int index)
{
    const int from = int(m_list.indexOf(field));
    if (from < 0)
        return;
    // Out-of-range positions are clamped: in a list of 4, index 9 moves the field to 3 and -1 to
    // 0. The name map does not depend on order and needs no rehash.
    index = qBound(0, index, int(m_list.size()) - 1);
    m_list.move(from, index);
}

void TFields::Rehash()
{
    m_byName.clear();
    // Where names coincide apart from case, the field earlier in the list keeps the entry.
    for (TField* f : m_list)
        if (!f->FieldName().isEmpty() && !m_byName.contains(f->FieldName().toLower()))
            m_byName.insert(f->FieldName().toLower(), f);
}
