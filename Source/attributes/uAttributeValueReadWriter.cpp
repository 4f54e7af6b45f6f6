/*
 * Translates between the values an editor shows and the text kept in the value rows of one record.
 * Reading starts from the definition's default and replaces it with what is stored; writing turns
 * the value into one fixed text form and then adds, changes or deletes a row. Internal attributes
 * bypass the rows and go through TInternalSystemAttributeFiler to the datasets passed in. Ordinary
 * changes stay in m_values until ApplyUpdates or a batch saves them, while internal ones are
 * posted to the caller's datasets at once.
 */
#include "Source/attributes/uAttributeValueReadWriter.h"

#include "Common/uResolveBatch.h"

#include "Source/attributes/uAttributeDefinition.h"
#include "Source/attributes/uAttributeManager.h"
#include "Source/attributes/uAttributeValue.h"
#include "Source/attributes/uInternalSystemAttributeRegistry.h"
#include "memtable/DataSet.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/NumberFormat.h"
#include "vcl/Currency.h"
#include "vcl/Variants.h"

#include <cmath>

namespace {

// These three fields identify a value row. The value lists passed to Locate must follow the same
// order.
const QString TripleFields = QStringLiteral("ATTRIBUTE_DEFINITION_ID;ENTITY_ID;ENTITY_TYPE");

bool IsText(const QVariant& AValue)
{
    return AValue.metaType().id() == QMetaType::QString;
}

} // namespace

TAttributeValueReadWriter::TAttributeValueReadWriter(TComponent* AOwner)
    : TQmComponent(AOwner), m_values(std::make_unique<TAttributeValue>())
{}

TAttributeValueReadWriter::~TAttributeValueReadWriter() = default;

void TAttributeValueReadWriter::LoadValues(const QString& AEntityID, const QString& AEntityType)
{
    m_values->LoadByEntity(AEntityID, AEntityType);
}

void TAttributeValueReadWriter::EnsureLoaded(const QString& AEntityID, const QString& AEntityType)
{
    // Rows are loaded once; a later call with another entity does not reload them. One instance
    // therefore serves one record, unless LoadValues is called for the next.
    if (!m_values->IsActive())
        LoadValues(AEntityID, AEntityType);
}

QString TAttributeValueReadWriter::DateTimeToISO(TDateTime AValue)
{
    // The quoted separators are literal, so regional date settings cannot change them, and "nn"
    // stands for minutes because "mm" is the month.
    return FormatDateTime(QStringLiteral("yyyy'-'mm'-'dd'T'hh':'nn':'ss"), AValue);
}

QString TAttributeValueReadWriter::StoredText(quint8 ADataType, const QVariant& AValue)
{
    // An empty text is returned unchanged for every type; WriteValue takes it as the order to
    // remove the row.
    const QString text = VarToStr(AValue);
    if (text.isEmpty())
        return text;
    switch (ADataType) {
    case AttributeDataType::Date: {
        const TDateTime date =
            AValue.metaType() == QMetaType::fromType<TDateTime>() ? AValue.value<TDateTime>() : StrToDate(text);
        // The trip through DateToStr and back drops the time of day, so 5 March 2024 14:30 is
        // stored as "2024-03-05T00:00:00".
        return DateTimeToISO(StrToDate(DateToStr(date)));
    }
    case AttributeDataType::Number: {
        // Whole numbers as the integer editor gives them; anything else stays as it is.
        double number = 0;
        if ((IsText(AValue) && TryStrToFloat(text, number)) || AValue.metaType().id() == QMetaType::Double) {
            if (!IsText(AValue))
                number = AValue.toDouble();
            // Below 9.0e15 a double still holds each whole number exactly and fits a qint64. With
            // a point as decimal separator, "12.0" becomes "12", while "12.5" fails the test and
            // is kept as typed.
            if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e15)
                return QString::number(qint64(number));
        }
        return IsText(AValue) ? text.trimmed() : text;
    }
    case AttributeDataType::Decimal: {
        double number = 0;
        // Text that is no number is kept, only trimmed, instead of raising an error.
        if (IsText(AValue))
            return TryStrToFloat(text, number) ? VarToStr(QVariant(number)) : text.trimmed();
        return VarToStr(QVariant(AValue.toDouble()));
    }
    case AttributeDataType::Currency: {
        Currency amount;
        // Parsing as Currency keeps the amount in fixed-point form and avoids the rounding of a
        // double.
        if (IsText(AValue))
            return TryStrToCurr(text, amount) ? VarToStr(QVariant::fromValue(amount)) : text.trimmed();
        return text;
    }
    default: return text;
    }
}

TDateTime TAttributeValueReadWriter::ISOToDateTime(const QString& AText)
{
    // In "2024-03-05T14:07:09" the year starts at 0, the month at 5, the day at 8 and the time at
    // 11. A piece that is not a number becomes 0.
    auto part = [&](int AFrom, int ALength) { return AText.mid(AFrom, ALength).toInt(); };
    TDateTime date = EncodeDate(part(0, 4), part(5, 2), part(8, 2));
    // The full form has 19 characters; a shorter text gives the date alone. The time is added as a
    // fraction of a day, so 14:07:09 adds about 0.588.
    if (AText.size() >= 19)
        date = TDateTime(date.Value() + EncodeTime(part(11, 2), part(14, 2), part(17, 2), 0).Value());
    return date;
}

void TAttributeValueReadWriter::ReadValue(TAttributeDefinition* ADefinition, const QString& AEntityID, QVariant& AValue,
                                          const QList<TDataSet*>& ADataSets)
{
    const QString entityType = ADefinition->GetEntityType();
    EnsureLoaded(AEntityID, entityType);
    const quint8 type = ADefinition->GetDataType();
    // The fallback is set first, replacing whatever AValue held. The lookups below overwrite it
    // only when they find something.
    const QString defaultValue = ADefinition->GetDefaultValue();
    if (defaultValue.isEmpty()) {
        // A mandatory number shows empty until one is given, so the mandatory check sees it.
        if ((type == AttributeDataType::Number || type == AttributeDataType::Decimal) && !ADefinition->GetMandatory())
            AValue = 0;
        else if (type == AttributeDataType::YesNo)
            AValue = false;
        else
            AValue = QString();
    } else if (type == AttributeDataType::Date)
        AValue = QVariant::fromValue(ISOToDateTime(defaultValue));
    else
        AValue = defaultValue;

    if (ADefinition->IsInternal()) {
        TInternalSystemAttributeFiler filer(AttributeManager()->InternalSystemAttributes());
        // When the field is not registered or no open dataset has it, ReadField leaves the default
        // in AValue.
        filer.ReadField(ADefinition->GetInternalField(), entityType, AValue, ADataSets);
        return;
    }
    TDataSet* rows = m_values->GetDataset();
    // Locate also moves to the row it finds, and GetAttributeValue then reads from that row.
    if (rows->Locate(TripleFields, QVariantList{ADefinition->GetPkey(), AEntityID, entityType}, loCaseInsensitive)) {
        const QVariant stored = m_values->GetAttributeValue();
        // A stored date comes back as a TDateTime; an empty one is passed on as it is, because
        // ISOToDateTime needs the digits.
        AValue = type == AttributeDataType::Date && !VarToStr(stored).isEmpty()
                     ? QVariant::fromValue(ISOToDateTime(VarToStr(stored)))
                     : stored;
    }
}

bool TAttributeValueReadWriter::WriteValue(TAttributeDefinition* ADefinition, const QString& AEntityID,
                                           const QVariant& AValue, const QList<TDataSet*>& ADataSets)
{
    const QString entityType = ADefinition->GetEntityType();
    EnsureLoaded(AEntityID, entityType);
    const quint8 type = ADefinition->GetDataType();
    if (ADefinition->IsInternal()) {
        QVariant value = AValue;
        // Text is compared without regard to case. Values of other kinds, such as a number, pass
        // through unchanged.
        if (type == AttributeDataType::YesNo) {
            // Database Booleans: -1 true, 0 false.
            if (IsText(value) && value.toString().compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                value = 0;
            else if (IsText(value) && value.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                value = -1;
            else if (value.metaType().id() == QMetaType::Bool)
                value = value.toBool() ? -1 : 0;
        }
        TInternalSystemAttributeFiler filer(AttributeManager()->InternalSystemAttributes());
        return filer.WriteField(ADefinition->GetInternalField(), entityType, value, ADataSets);
    }
    const QString text = StoredText(type, AValue);

    TDataSet* rows = m_values->GetDataset();
    if (rows->Locate(TripleFields, QVariantList{ADefinition->GetPkey(), AEntityID, entityType}, loCaseInsensitive)) {
        // Empty values are not kept as rows; after the deletion ReadValue gives the default again.
        if (text.isEmpty())
            m_values->Delete();
        else if (m_values->GetAttributeValue().toString() != text) {
            // This is reached only when the stored text differs, so writing the same value again
            // leaves the row untouched.
            m_values->Edit();
            m_values->SetAttributeValue(text);
            m_values->Post();
        }
    } else if (!text.isEmpty()) {
        // The new row's key comes from TAttributeValue::DoAfterAppend. The definition id, entity
        // id and type set here are what Locate searches for next time.
        m_values->Append();
        m_values->SetEntityType(entityType);
        m_values->SetEntitySubType(ADefinition->GetEntitySubType());
        m_values->SetEntityID(AEntityID);
        m_values->SetAttributeDefinitionID(ADefinition->GetPkey());
        m_values->SetAttributeValue(text);
        m_values->Post();
    }
    // For an ordinary attribute the result is true even when nothing had to change.
    return true;
}

void TAttributeValueReadWriter::ApplyUpdates()
{
    // If nothing was read or written, no rows were loaded and there is nothing to save.
    if (m_values->IsActive())
        m_values->Save();
}

void TAttributeValueReadWriter::AddToSave(TResolveBatch& ABatch)
{
    // The batch gets a bare pointer and m_values keeps ownership, so this object must live until
    // the batch has been run.
    if (m_values->IsActive())
        ABatch.AddObject(m_values.get());
}
