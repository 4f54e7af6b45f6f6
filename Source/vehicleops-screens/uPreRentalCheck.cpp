/*
 * Holds one pre-rental check record in a memory table and moves its values between that table and
 * the vehicle's data. BuildFields lays out the fields and must run before Load, which opens the
 * table, keeps the vehicle and statistics datasets and fills the record. During editing the miles
 * and kms cells keep each other in step through their change handlers. Validate hands the record's
 * values to the field list for checking, and SaveValues copies them back. SaveValues does not call
 * Validate, so a caller that wants the check runs it first.
 */
#include "Source/vehicleops-screens/uPreRentalCheck.h"

#include "Common/quorvel.common.logging.h"
#include "Common/uMeasurementsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/attributes/uAttributeDefinition.h"
#include "Source/attributes/uAttributeManager.h"
#include "Source/attributes/uAttributeValue.h"
#include "Source/vehicleops/uUnitConverter.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/DateTimeFormat.h"

#include <QScopeGuard>

#include <cmath>

namespace {

const QString EntityType = QStringLiteral("VEHICLE_CHECK");
const QString FuelLevels = QStringLiteral("Full,Empty,N/A,1/8,1/4,3/8,1/2,5/8,3/4,7/8");
const QString Misc = QStringLiteral("Misc");
constexpr double MilesToKms = 1.609344;
constexpr double KmsToMiles = 0.621371192;

// The sheet's kind for an attribute's data type; -1 for a type the sheet cannot show.
int KindOfAttribute(int ADataType)
{
    switch (ADataType) {
    case 1:
    case 27:
    case 38: return ddkText;
    case 24: return ddkLongText;
    case 2:
    case 3: return ddkInteger;
    case 5: return ddkBoolean;
    case 7: return ddkCurrency;
    case 9:
    case 10:
    case 11: return ddkDateTime;
    default: return -1;
    }
}

// Text that is not a whole number counts as 0, so 12.5 gives 0, while blanks around the digits are
// ignored.
int WholeNumber(TField* AField)
{
    bool ok = false;
    const int value = AField->AsString().trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Halves to even, as the sheet has always rounded.
int Rounded(double AValue)
{
    // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    return int(std::nearbyint(AValue));
}

bool IsEmptyValue(TField* AField)
{
    return AField->IsNull() || AField->AsString().isEmpty();
}

} // namespace

TPreRentalCheck::TPreRentalCheck() : Clock([] { return ::Now(); }) {}

TPreRentalCheck::~TPreRentalCheck() = default;

int TPreRentalCheck::MileageUnit()
{
    TQuorvelConfigManager* config = QuorvelConfigManager();
    return config ? int(config->MeasurementConfigGroup()->GetMeasurementMileageUnit()) : 0;
}

// Upper-casing comes first because the removal matches case. PR Fuel Level becomes PR FUEL LEVEL,
// then FUEL LEVEL, then FUEL_LEVEL, the name BuildFields gives that field.
QString TPreRentalCheck::ColumnFieldName(const QString& AColumn)
{
    QString name = AColumn.toUpper();
    name.remove(QStringLiteral("PR "));
    return name.replace(u' ', u'_');
}

// Made on first use and kept, so Load, SaveValues and the caller work on the same object. This
// class keeps ownership, and the pointer is dead once the check sheet is destroyed.
TAttributeValue* TPreRentalCheck::AttributeValues()
{
    if (!m_values)
        m_values = AttributeManager()->NewAttributeValue();
    return m_values.get();
}

// Convert runs from miles to kilometres and ConvertBack the other way; the change handlers rely on
// that direction.
TUnitConverter* TPreRentalCheck::Converter()
{
    if (!m_converter) {
        m_converter = std::make_unique<TUnitConverter>();
        m_converter->SetForwardFactor(MilesToKms);
        m_converter->SetReverseFactor(KmsToMiles);
    }
    return m_converter.get();
}

QString TPreRentalCheck::StockCode() const
{
    TField* code = m_vehicle ? m_vehicle->FindField(QStringLiteral("Vehicle Stock Code")) : nullptr;
    return code ? code->AsString() : QString();
}

// Registers one field twice: in the field list, with its rules and source, and as a column of the
// table. ASecond is the vehicle column or attribute key that SaveValues writes to; when it is
// empty, as for KMs and the check type, SaveValues passes the field over. ASource tells Load and
// SaveValues which of the two stores the field belongs to.
TDisplayDataVehicleCheck* TPreRentalCheck::AddCheckField(const QString& ACategory, const QString& AFieldName,
                                                         const QString& ACaption, int AKind, int ASize, bool AMandatory,
                                                         const QString& APickList, const QString& ASecond,
                                                         TDisplayDBDataFieldSourceType ASource)
{
    TDisplayDataVehicleCheck* field = GetFieldList()->Add();
    field->CategoryID = ACategory;
    field->FieldID = field->FieldName = AFieldName;
    field->DisplayName = ACaption;
    field->DataType = AKind;
    field->Size = ASize;
    field->Mandatory = AMandatory;
    field->PickListData = APickList;
    field->PickListType = APickList.isEmpty() ? 0 : 2;
    field->SecondCheckFieldName = ASecond;
    field->FieldSourceType = ASource;
    AddCategory(ACategory, ACategory, -1);
    // The table's own required marks stay off: they would refuse every edit while another
    // mandatory cell is still empty. IsMarked shows them instead.
    AddDataField(AKind, AFieldName, ASize, false, ACaption);
    return field;
}

void TPreRentalCheck::SortCategories()
{
    GetCategories().Sort();
}

// Drops the old table, the field list and the marks first, so a second call does not pile up
// fields. A record loaded earlier is lost, and Load has to follow.
void TPreRentalCheck::BuildFields()
{
    FreeDataSet();
    GetFieldList()->Clear();
    GetCategories().clear();
    m_marked.clear();
    m_attributeFields.clear();
    const QString none = QStringLiteral("NONE");
    // Load sets this hidden field, and Validate and SaveValues find the record by it.
    TDisplayDataVehicleCheck* type = AddCheckField(none, QStringLiteral("CHECK_TYPE"), QStringLiteral("Check Type"),
                                                   ddkInteger, 0, false, QString(), QString(), fstNone);
    type->Read_Only = true;
    type->Visible = false;
    AddCheckField(none, QStringLiteral("CHECK_TYPE_STR"), QStringLiteral("Check Type"), ddkText, 30, false, QString(),
                  QString(), fstNone)
        ->Read_Only = true;
    const std::pair<const char*, int> orders[] = {{"General", 10}, {"Distance", 20}, {"Equipment", 30}, {"Misc", 100}};
    for (const auto& [name, order] : orders) {
        AddCategory(QString::fromLatin1(name), QString::fromLatin1(name), order);
        GetCategories()[GetCategories().IndexOf(QString::fromLatin1(name))].DisplayOrder = order;
    }
    const QString general = QStringLiteral("General");
    AddCheckField(general, QStringLiteral("CONDITION"), QStringLiteral("Condition"), ddkPickList, 10, true,
                  QStringLiteral("Spotless,Clean,Acceptable,Untidy,Dirty"), QStringLiteral("PR Condition"), fstVehicle);
    AddCheckField(general, QStringLiteral("FUEL_LEVEL"), QStringLiteral("Fuel Level"), ddkPickList, 30, true,
                  FuelLevels, QStringLiteral("PR Fuel Level"), fstVehicle);
    AddCheckField(general, QStringLiteral("DAMAGE_AND_CONDITION"), QStringLiteral("Damage and Condition"), ddkLongText,
                  250, false, QString(), QStringLiteral("PR Damage and Condition"), fstVehicle);
    for (const auto& [name, caption] : {std::pair{"RADIO", "Radio"}, std::pair{"TOOLS", "Tools"},
                                        std::pair{"OTHERS", "Others"}, std::pair{"SPARE_WHEEL", "Spare Wheel"}}) {
        const QString label = QString::fromLatin1(caption);
        AddCheckField(QStringLiteral("Equipment"), QString::fromLatin1(name), label, ddkBoolean, 0, false, QString(),
                      QStringLiteral("PR ") + label, fstVehicle);
    }
    // Both distance cells are mandatory, but only this one has a target column; SaveValues takes
    // the reading for it from either cell, depending on the unit.
    AddCheckField(QStringLiteral("Distance"), QStringLiteral("Miles"), QStringLiteral("MILES"), ddkInteger, 0, true,
                  QString(), QStringLiteral("PR Current Mileage"), fstVehicle);
    AddCheckField(QStringLiteral("Distance"), QStringLiteral("KMs"), QStringLiteral("KMS"), ddkInteger, 0, true,
                  QString(), QString(), fstVehicle);
    AddAttributeFields();
}

// Runs last in BuildFields because each name is checked against the fields and categories already
// there.
void TPreRentalCheck::AddAttributeFields()
{
    std::unique_ptr<TAttributeDefinition> definitions = AttributeManager()->NewAttributeDefinition();
    definitions->LoadByEntityType(EntityType, true);
    TDataSet* defs = definitions->GetDataset();
    for (defs->First(); !defs->Eof(); defs->Next()) {
        // A group holds attributes; it has no value of its own.
        if (defs->FieldByName(QStringLiteral("ATTRIBUTE_GROUP"))->AsInteger() == -1)
            continue;
        const QString key = defs->FieldByName(QStringLiteral("ATTRIBUTE_DEFINITION_ID"))->AsString();
        // Cuts the first three characters of the key, so PR_TYRES would give a field named TYRES.
        const QString name = key.mid(3);
        // A name that clashes with a category, a fixed field or an earlier definition is skipped
        // without a log entry; the first one keeps the name.
        if (name.isEmpty() || GetCategories().IndexOf(name) >= 0 || GetFieldList()->Find(name))
            continue;
        const int kind = KindOfAttribute(defs->FieldByName(QStringLiteral("ATTRIBUTE_DATA_TYPE"))->AsInteger());
        if (kind < 0) {
            TQuorvelLogger::GetLogger()->Info(
                QStringLiteral("Check item %1 has a data type the check sheet cannot show").arg(key));
            continue;
        }
        TDisplayDataVehicleCheck* field = AddCheckField(
            Misc, name, defs->FieldByName(QStringLiteral("ATTRIBUTE_NAME"))->AsString(), kind, 30,
            defs->FieldByName(QStringLiteral("MANDATORY"))->AsInteger() != 0, QString(), key, fstAttribute);
        field->FirstCheckFieldName = QStringLiteral("LCI_") + name;
        m_attributeFields << name;
    }
}

// Keeps both pointers without owning them, so the datasets must stay alive until SaveValues is
// done. A null vehicle leaves the columns unread and makes SaveValues return at once; null
// statistics are simply not updated.
void TPreRentalCheck::Load(TDataSet* AVehicle, TDataSet* AStats)
{
    m_vehicle = AVehicle;
    m_stats = AStats;
    m_marked.clear();
    OpenDataSet();
    TkbmMemTable* data = GetDataSet();
    // Set before any value is put in, so the one stored mileage reading fills the other cell too:
    // 100 miles gives 160.9344, shown as 161 km.
    data->FieldByName(QStringLiteral("miles"))->OnChange = [this](TField* F) { MilesChanged(F); };
    data->FieldByName(QStringLiteral("kms"))->OnChange = [this](TField* F) { KmsChanged(F); };
    data->Append();
    data->FieldByName(QStringLiteral("check_type"))->SetAsInteger(ctPreRental);
    data->FieldByName(QStringLiteral("check_type_str"))->SetAsString(QStringLiteral("Pre Rental"));
    // A stored value the sheet's field cannot take is left out, not the whole sheet.
    const auto put = [data](const QString& AFieldName, const QVariant& AValue) {
        try {
            if (TField* f = data->FindField(AFieldName))
                f->SetValue(AValue);
        } catch (const Exception& e) {
            TQuorvelLogger::GetLogger()->Info(
                QStringLiteral("Check value %1 left out: %2").arg(AFieldName, e.Message()));
        }
    };
    const int unit = MileageUnit();
    if (AVehicle && AVehicle->Active())
        for (TField* column : AVehicle->Fields()) {
            const QString name = column->FieldName();
            if (!name.startsWith(QLatin1String("PR")) || column->IsNull())
                continue;
            if (name == QLatin1String("PR Current Mileage")) {
                // Any other unit leaves both cells empty, and SaveValues then leaves the column
                // alone as well.
                if (unit == 0 || unit == 1)
                    put(unit == 0 ? QStringLiteral("miles") : QStringLiteral("kms"), column->Value());
                continue;
            }
            // PR Date, for one, turns into DATE, which is no fixed field, and so is passed over.
            // The source check keeps a vehicle column out of an attribute field of the same name.
            const TDisplayDataVehicleCheck* field = GetFieldList()->Find(ColumnFieldName(name));
            if (field && field->FieldSourceType == fstVehicle)
                put(field->FieldName, column->Value());
        }
    TAttributeValue* values = AttributeValues();
    values->LoadByEntity(StockCode(), EntityType);
    TDataSet* vals = values->GetDataset();
    for (vals->First(); !vals->Eof(); vals->Next()) {
        const QString key = vals->FieldByName(QStringLiteral("ATTRIBUTE_DEFINITION_ID"))->AsString();
        // Only the check before the hire has a record on this sheet.
        if (!key.startsWith(QLatin1String("PR")))
            continue;
        // Cuts the key just as AddAttributeFields did, so both arrive at the same field name.
        const TDisplayDataVehicleCheck* field = GetFieldList()->Find(key.mid(3));
        TField* value = vals->FieldByName(QStringLiteral("ATTRIBUTE_VALUE"));
        if (field && field->FieldSourceType == fstAttribute && !value->IsNull())
            put(field->FieldName, value->Value());
    }
    data->Post();
    data->SetIndexFieldNames(QStringLiteral("check_type"));
    // Names go in as lower case because IsMarked lowers its argument before looking. They are
    // added only after the record is posted, so a load that throws earlier leaves nothing marked.
    for (const char* name : {"condition", "fuel_level", "miles", "kms"})
        m_marked.insert(QString::fromLatin1(name));
    for (const QString& name : m_attributeFields)
        m_marked.insert(name.toLower());
}

// The kms handler is taken off while that cell is set, so the two handlers do not call each other
// in turn. The guard puts it back even when setting the value throws. A cleared cell clears the
// other one; it does not turn into 0.
void TPreRentalCheck::MilesChanged(TField* AField)
{
    TField* kms = AField->DataSet()->FieldByName(QStringLiteral("kms"));
    auto handler = std::move(kms->OnChange);
    kms->OnChange = nullptr;
    const auto restore = qScopeGuard([&] { kms->OnChange = std::move(handler); });
    if (AField->IsNull())
        kms->Clear();
    else
        kms->SetAsInteger(Rounded(Converter()->Convert(WholeNumber(AField))));
}

// Mirror of MilesChanged, but here the detached handler also protects the typed value: 1 km gives
// 0.62, rounded to 1 mile, and that mile converted back would overwrite the cell with 2 km.
void TPreRentalCheck::KmsChanged(TField* AField)
{
    TField* miles = AField->DataSet()->FieldByName(QStringLiteral("miles"));
    auto handler = std::move(miles->OnChange);
    miles->OnChange = nullptr;
    const auto restore = qScopeGuard([&] { miles->OnChange = std::move(handler); });
    if (AField->IsNull())
        miles->Clear();
    else
        miles->SetAsInteger(Rounded(Converter()->ConvertBack(WholeNumber(AField))));
}

// Copies the record into the field list, with null as empty text, and lets the list raise the
// error. Without an open table or a pre-rental record it returns quietly, so a return does not
// prove that the sheet was checked.
void TPreRentalCheck::Validate()
{
    TkbmMemTable* data = GetDataSet();
    if (!data->Active() || !data->Locate(QStringLiteral("check_type"), int(ctPreRental)))
        return;
    TDisplayDataVehicleCheckList* fields = GetFieldList();
    for (int i = 0; i < fields->Count(); ++i)
        if (TField* f = data->FindField(fields->At(i)->FieldName))
            fields->At(i)->SetFieldValue(f->IsNull() ? QString() : f->AsString());
    fields->Validate();
}

// Does nothing without an active, non-empty vehicle row and an open table. The order matters: a
// pending edit of the sheet is posted before its cells are read, and the statistics row comes last
// because it takes its values from the finished vehicle row.
void TPreRentalCheck::SaveValues()
{
    TkbmMemTable* data = GetDataSet();
    if (!m_vehicle || !m_vehicle->Active() || m_vehicle->IsEmpty() || !data->Active())
        return;
    if (data->State() != dsBrowse)
        data->Post();
    if (!data->Locate(QStringLiteral("check_type"), int(ctPreRental)))
        return;
    TAttributeValue* values = AttributeValues();
    values->LoadByEntity(StockCode(), EntityType);
    TDataSet* vals = values->GetDataset();
    const int unit = MileageUnit();
    TDisplayDataVehicleCheckList* fields = GetFieldList();
    for (int i = 0; i < fields->Count(); ++i) {
        const TDisplayDataVehicleCheck& field = *fields->At(i);
        TField* value = data->FindField(field.FieldName);
        const QString target = field.SecondCheckFieldName;
        if (!value || target.isEmpty())
            continue;
        if (field.FieldSourceType == fstAttribute) {
            const QVariant text = IsEmptyValue(value) ? QVariant() : QVariant(value->AsString());
            if (vals->Locate(QStringLiteral("ATTRIBUTE_DEFINITION_ID"), target)) {
                // Only a changed value puts the row into edit. Null and empty text compare as
                // equal here, so a cell that stays empty changes nothing.
                if (vals->FieldByName(QStringLiteral("ATTRIBUTE_VALUE"))->AsString() != text.toString()) {
                    values->Edit();
                    values->SetAttributeValue(text);
                    values->Post();
                }
            } else {
                // A missing value row is added even when the cell is empty, with null as its
                // value.
                AddAttributeValue(values, target, text, StockCode(), EntityType);
            }
        } else if (field.FieldSourceType == fstVehicle && m_vehicle->FindField(target)) {
            QVariant v = value->IsNull() ? QVariant() : value->Value();
            // At unit 1, a typed 1000 km shows as 621 miles, and 621 miles would turn back into
            // 999 km.
            if (field.FieldName == u"Miles") {
                // The reading in the unit it was taken in: kilometres are not rounded
                // through miles and back.
                if (unit == 1)
                    v = data->FieldByName(QStringLiteral("kms"))->Value();
                else if (unit != 0)
                    continue;
            } else if (field.DataType == ddkBoolean && !value->IsNull()) {
                // True is written as -1, not 1, and a null cell stays null.
                v = value->AsBoolean() ? -1 : 0;
            }
            TQuorvelDataLayer::SetFieldValue(m_vehicle, target, v, false);
        }
    }
    // Read once, so the date and the time come from the same moment even around midnight.
    const TDateTime now = Clock();
    TQuorvelDataLayer::SetFieldValue(m_vehicle, QStringLiteral("PR Date"), QVariant::fromValue(now.DatePart()), false);
    // "PR Time" holds hours and minutes (five characters).
    TQuorvelDataLayer::SetFieldValue(m_vehicle, QStringLiteral("PR Time"), FormatDateTime(QStringLiteral("hh:nn"), now),
                                     false);
    if (m_vehicle->State() != dsBrowse)
        m_vehicle->Post();
    if (m_stats && m_stats->Active() && !m_stats->IsEmpty()) {
        // A missing reading keeps the old Miles to Date, whereas the fuel level below is copied
        // even when it is null.
        if (TField* mileage = m_vehicle->FieldByName(QStringLiteral("PR Current Mileage")); !mileage->IsNull())
            TQuorvelDataLayer::SetFieldValue(m_stats, QStringLiteral("Miles to Date"), mileage->AsInteger(), false);
        TQuorvelDataLayer::SetFieldValue(m_stats, QStringLiteral("current_fuel_level"),
                                         m_vehicle->FieldByName(QStringLiteral("PR Fuel Level"))->Value(), false);
        if (m_stats->State() != dsBrowse)
            m_stats->Post();
    }
}
