/*
 * Keeps the description of a sheet's fields and categories beside the in-memory table that holds
 * their values. Columns are defined through AddDataField while the table is closed; OpenDataSet
 * then opens it without rows and labels its fields. Required marks can be lifted and put back,
 * with a list of remembered column names linking the two calls and OpenDataSet adding to it. The
 * table and the field list are created on first request and stay owned by this object, so callers
 * only borrow the pointers.
 */
#include "Source/vehicleops/uDisplayDBData.h"

#include "Source/attributes/uAttributeValue.h"
#include "memtable/Field.h"
#include "memtable/FieldDefs.h"
#include "memtable/kbmMemTable.h"

#include <algorithm>

void TDisplayData::SetFieldValue(const QString& AValue)
{
    // A stored "NULL" or "null" becomes a null string, so Validate counts it as not filled in.
    m_value = AValue.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 ? QString() : AValue;
}

TDisplayData* TDisplayDataList::AddField(std::unique_ptr<TDisplayData> AField)
{
    // The list takes ownership. The returned pointer survives later additions, because growing the
    // vector moves the owning pointers and not the fields; Clear ends it.
    m_items.push_back(std::move(AField));
    return m_items.back().get();
}

TDisplayData* TDisplayDataList::Find(const QString& AFieldName) const
{
    // When two names differ only in case, the field added first is found.
    for (const auto& item : m_items)
        if (item->FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

TDisplayData* TDisplayDataList::GetItem(int AIndex) const
{
    return AIndex >= 0 && AIndex < Count() ? m_items[size_t(AIndex)].get() : nullptr;
}

void TDisplayDataList::Validate() const
{
    QString missing;
    // Gathers every gap before raising, so that one message names them all.
    for (const auto& item : m_items)
        if (item->Mandatory && item->FieldValue().isEmpty())
            missing += item->DisplayName + QStringLiteral("\r\n");
    if (!missing.trimmed().isEmpty())
        throw EDisplayDataList(QStringLiteral("Please make sure you have filled in the following: \r\n\r\n") + missing);
}

TDisplayDataVehicleCheck* TDisplayDataVehicleCheckList::Add()
{
    // Fields must enter this list through Add: Find and At cast to the vehicle check type without
    // testing it, so a plain TDisplayData put in by AddField would be misread.
    return static_cast<TDisplayDataVehicleCheck*>(AddField(std::make_unique<TDisplayDataVehicleCheck>()));
}

void TDisplayDataCategoryList::Sort()
{
    // Orders 1, 5 and -1 come out as 5, 1, -1. Entries equal in both order and name keep the
    // sequence they were added in.
    std::stable_sort(begin(), end(), [](const TDisplayDataCategory& A, const TDisplayDataCategory& B) {
        if (A.DisplayOrder != B.DisplayOrder)
            return A.DisplayOrder > B.DisplayOrder;
        return A.DisplayName.compare(B.DisplayName, Qt::CaseInsensitive) < 0;
    });
}

int TDisplayDataCategoryList::IndexOf(const QString& AID) const
{
    for (int i = 0; i < size(); ++i)
        if (at(i).ID.compare(AID, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TDisplayDBData::TDisplayDBData() = default;
TDisplayDBData::~TDisplayDBData() = default;

TkbmMemTable* TDisplayDBData::GetDataSet()
{
    if (!m_data) {
        m_data = std::make_unique<TkbmMemTable>();
        m_data->setObjectName(QStringLiteral("Data"));
    }
    return m_data.get();
}

void TDisplayDBData::FreeDataSet()
{
    // The remembered names and labels describe the columns of the table and go with it. The
    // m_mandatoryOff flag stays, so a table built afterwards still opens with its checks lifted.
    m_data.reset();
    m_requiredColumns.clear();
    m_labels.clear();
}

TDisplayDataVehicleCheckList* TDisplayDBData::GetFieldList()
{
    if (!m_fields)
        m_fields = std::make_unique<TDisplayDataVehicleCheckList>();
    return m_fields.get();
}

void TDisplayDBData::AddCategory(const QString& AName, const QString& ADisplayName, int ADisplayOrder)
{
    Q_UNUSED(ADisplayName);
    Q_UNUSED(ADisplayOrder);
    if (AName.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0 || m_categories.IndexOf(AName) >= 0)
        return;
    // The name serves as ID and display name, and the order is fixed at -1, so categories added
    // here sort among themselves by name.
    m_categories.append({AName, AName, -1});
}

void TDisplayDBData::AddDataField(int AKind, const QString& AFieldName, int ASize, bool ARequired,
                                  const QString& ALabel)
{
    // Kinds without a case, such as 24 and 27, stay string columns of ASize. The others take no
    // length: kind 3 with ASize 50 gives an integer column of size 0.
    TFieldType type = ftString;
    int size = ASize;
    switch (AKind) {
    case ddkInteger: type = ftInteger, size = 0; break;
    case ddkBoolean: type = ftBoolean, size = 0; break;
    case ddkCurrency: type = ftCurrency, size = 0; break;
    case ddkDateTime:
    case 10:
    case 11: type = ftDateTime, size = 0; break;
    default: break;
    }
    const QString name = AFieldName.toLower();
    GetDataSet()->FieldDefs().Add(name, type, size, ARequired);
    // Stored under the lower-case name because the hash lookup in OpenDataSet is case-sensitive
    // and uses the column's own name.
    m_labels[name] = ALabel.isEmpty() ? name : ALabel;
}

void TDisplayDBData::AddAttributeValue(TAttributeValue* AValues, const QString& ADefinitionID, const QVariant& AValue,
                                       const QString& AEntityID, const QString& AEntityType)
{
    if (AValue.isNull())
        return;
    AValues->Append();
    AValues->SetAttributeDefinitionID(ADefinitionID);
    AValues->SetEntityID(AEntityID);
    AValues->SetEntityType(AEntityType);
    AValues->SetEntitySubType(QString());
    AValues->SetAttributeValue(AValue);
    AValues->Post();
}

void TDisplayDBData::TurnOffMandatoryFields()
{
    TkbmMemTable* data = GetDataSet();
    m_mandatoryOff = true;
    // Calls must come in pairs: a second one in a row would start the list anew when the marks it
    // should remember are already cleared.
    m_requiredColumns.clear();
    for (TField* f : data->Fields())
        if (f->Required()) {
            m_requiredColumns << f->FieldName();
            f->SetRequired(false);
        }
}

void TDisplayDBData::TurnOnMandatoryFields()
{
    m_mandatoryOff = false;
    TkbmMemTable* data = GetDataSet();
    for (const QString& name : m_requiredColumns)
        if (TField* f = data->FindField(name))
            f->SetRequired(true);
    m_requiredColumns.clear();
}

void TDisplayDBData::OpenDataSet()
{
    TkbmMemTable* data = GetDataSet();
    data->Close();
    data->Open();
    // Whatever the table held before, callers start with no rows.
    data->EmptyTable();
    for (TField* f : data->Fields()) {
        if (auto label = m_labels.constFind(f->FieldName()); label != m_labels.constEnd())
            f->SetDisplayLabel(*label);
        // Opened while the mandatory checks are off: the new columns stay unchecked until
        // the checks are turned on again.
        if (m_mandatoryOff && f->Required()) {
            // A column remembered from an earlier opening is not listed twice.
            if (!m_requiredColumns.contains(f->FieldName()))
                m_requiredColumns << f->FieldName();
            f->SetRequired(false);
        }
    }
}
