/*
 * Holds a vehicle's check-in as an in-memory table with a pre-rental row and, unless only that is
 * wanted, a check-in row. CreateFields must come first: it builds the columns from a fixed list
 * plus the vehicle's attributes. PopulateData then opens the table and loads it from the booking's
 * vehicle row and the attribute values, and SaveValues carries the values back the same way. The
 * miles and kilometre columns update each other through change handlers, which also feed the
 * distance driven. The mileage unit setting decides which of the two is read from and written to
 * the odometer column.
 */
#include "Source/booking-screens/uCheckInItem.h"

#include "Common/quorvel.common.logging.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/attributes/uAttributeDefinition.h"
#include "Source/attributes/uAttributeManager.h"
#include "Source/attributes/uAttributeValue.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uCheckInSupport.h"
#include "Source/vehicleops/uUnitConverter.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"

#include <QScopeGuard>

#include <cmath>

using namespace CheckInSupport;

namespace {

const QString EntityType = QStringLiteral("BOOK_VEHICLE");
// Comma-separated choices shared by the main and the secondary fuel level, so both offer the same
// steps.
const QString FuelLevels = QStringLiteral("Full,Empty,N/A,1/8,1/4,3/8,1/2,5/8,3/4,7/8");
constexpr double MilesToKms = 1.609344;
constexpr double KmsToMiles = 0.621371192;

// Blank text, "12.5" and numbers too large for an int all give 0. A caller that must tell an empty
// reading from a zero one has to test IsNull itself, as the change handlers do.
int AsWholeNumber(TField* AField)
{
    bool ok = false;
    const int value = AField->AsString().trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The attribute kinds as display-data kinds (text unless the attribute says otherwise).
int KindOfAttribute(int AAttributeType)
{
    switch (AAttributeType) {
    case 2: return ddkInteger;
    case 5: return ddkBoolean;
    default: return ddkText;
    }
}

} // namespace

TCheckInItem::TCheckInItem(TCSBOOKING* ABooking, const QString& ARegistrationNo)
    : m_booking(ABooking), m_registrationNo(ARegistrationNo)
{}

TCheckInItem::~TCheckInItem() = default;

int TCheckInItem::MileageUnit()
{
    return ReadIntSetting("MEASUREMENT_MILEAGE_UNIT", 0);
}

int TCheckInItem::KnownMileageUnit()
{
    // The strict form, for loading and saving, where an unknown unit would leave no column for the
    // reading. MileageUnit itself returns whatever the setting holds, and its callers deal with
    // other values.
    const int unit = MileageUnit();
    if (unit != 0 && unit != 1)
        throw EQVException(
            QStringLiteral(
                "The setting MEASUREMENT_MILEAGE_UNIT holds %1: the odometer can be recorded only in miles (0) "
                "or kilometres (1). Correct the setting to check this vehicle in.")
                .arg(unit));
    return unit;
}

QString TCheckInItem::AttributeFieldName(const QString& ADefinitionKey)
{
    // The first two characters are cut without a check, so callers pass only keys that start with
    // PR or CI. "PRTyre Depth F/R" and "CITyre Depth F/R" both become "TyreDepthFR", which is how
    // a pair comes to share one field.
    QString name = ADefinitionKey.mid(2);
    for (const QChar c : {QChar(u'/'), QChar(u'\\'), QChar(u'?'), QChar(u' ')})
        name.remove(c);
    return name;
}

QString TCheckInItem::ColumnFieldName(const QString& AColumn, const QString& APrefix)
{
    // Upper case comes first because the removals below are case-sensitive. With prefix PR, "PR
    // Fuel Level" gives FUEL_LEVEL, and with prefix CI so does "ci_fuel_level".
    QString name = AColumn.toUpper();
    name.remove(APrefix + u' ');
    name.remove(APrefix + u'_');
    return name.replace(u' ', u'_');
}

void TCheckInItem::SetSecondaryFuelType(const QString& AFuelType)
{
    // Marks the type as read, so the vehicle is not queried for it. To affect the fields it has to
    // be called before CreateFields.
    m_secondaryFuelType = AFuelType;
    m_fuelTypeRead = true;
}

QString TCheckInItem::SecondaryFuelType()
{
    // A separate flag is used instead of a test for empty text, so a vehicle without a secondary
    // fuel type is not queried again on each call.
    if (!m_fuelTypeRead) {
        m_fuelTypeRead = true;
        std::unique_ptr<TMWClientQuery> vehicle(
            QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TCheckInItem.SecondaryFuelType")));
        QuorvelDataLayer()->OpenQuery(vehicle.get(), {m_registrationNo}, true, 0);
        m_secondaryFuelType = RowText(vehicle.get(), QStringLiteral("secondary_fuel_type")).trimmed();
    }
    return m_secondaryFuelType;
}

TAttributeValue* TCheckInItem::AttributeValues()
{
    // One object serves building, loading and saving. Each of those loads it again for the vehicle
    // before use, so none relies on what an earlier step left in it. The item keeps ownership of
    // the returned pointer.
    if (!m_values)
        m_values = AttributeManager()->NewAttributeValue();
    return m_values.get();
}

QString TCheckInItem::BKVeh() const
{
    return RowText(m_bookVehicle, QStringLiteral("BKVeh"));
}

TDisplayDataVehicleCheck* TCheckInItem::AddCheckField(const QString& ACategory, const QString& AFieldName,
                                                      const QString& ADisplayName, int AKind, int ASize,
                                                      bool AMandatory, const QString& APickList, const QString& AFirst,
                                                      const QString& ASecond, TDisplayDBDataFieldSourceType ASource)
{
    // One call registers the field in the check list, which maps it to its source, and as a column
    // of the memory table. AFirst names the source for the pre-rental row and ASecond the one for
    // the check-in row; an empty name means that side is not written back.
    TDisplayDataVehicleCheck* field = GetFieldList()->Add();
    field->CategoryID = ACategory;
    field->FieldID = field->FieldName = AFieldName;
    field->DisplayName = ADisplayName;
    field->DataType = AKind;
    field->Size = ASize;
    field->Mandatory = AMandatory;
    field->PickListData = APickList;
    field->PickListType = APickList.isEmpty() ? 0 : 2;
    field->FirstCheckFieldName = AFirst;
    field->SecondCheckFieldName = ASecond;
    field->FieldSourceType = ASource;
    // The check type columns pass no category and so add none.
    if (!ACategory.isEmpty())
        AddCategory(ACategory, ACategory, -1);
    AddDataField(AKind, AFieldName, ASize, AMandatory, ADisplayName);
    return field;
}

void TCheckInItem::SortCategories()
{
    GetCategories().Sort();
}

void TCheckInItem::CreateFields(TDataSet* ABookVehicle)
{
    TLogger* log = TQuorvelLogger::GetLogger();
    log->StartTimer(QStringLiteral("TCheckInItem.CreateFields"));
    m_milesDriven = 0;
    // The old table, field list and categories are dropped first, so a second call starts afresh
    // instead of adding each field twice.
    FreeDataSet();
    GetFieldList()->Clear();
    GetCategories().clear();
    // Kept for the later write-back, which also reads the vehicle's key from the current row, so
    // the dataset has to stay on the same record until then.
    m_bookVehicle = ABookVehicle;

    // This hidden column tells the two rows apart; loading, saving and validating find their row
    // by it. With no source names it is not written back.
    TDisplayDataVehicleCheck* type =
        AddCheckField(QString(), QStringLiteral("CHECK_TYPE"), QStringLiteral("Check Type"), ddkInteger, 50, false,
                      QString(), QString(), QString(), fstNone);
    type->Read_Only = true;
    type->Visible = false;
    AddCheckField(QString(), QStringLiteral("CHECK_TYPE_STR"), QStringLiteral("Check Type"), ddkText, 50, false,
                  QString(), QString(), QString(), fstNone)
        ->Read_Only = true;
    for (const char* category : {"General", "Distance", "View"})
        AddCategory(QString::fromLatin1(category), QString::fromLatin1(category), -1);
    const QString general = QStringLiteral("General");
    // For the fields taken from the vehicle row, the name must equal what ColumnFieldName makes of
    // the source column, or loading will not find it: "PR Damage and Condition" becomes
    // DAMAGE_AND_CONDITION.
    AddCheckField(general, QStringLiteral("CONDITION"), QStringLiteral("Condition"), ddkPickList, 30, false,
                  QStringLiteral("Spotless,Clean,Acceptable,Untidy,Dirty"), QStringLiteral("PR Condition"),
                  QStringLiteral("CI Condition"), fstBookVehicle);
    AddCheckField(general, QStringLiteral("FUEL_LEVEL"), QStringLiteral("Fuel Level"), ddkPickList, 30, true,
                  FuelLevels, QStringLiteral("PR Fuel Level"), QStringLiteral("ci_fuel_level"), fstBookVehicle);
    AddCheckField(general, QStringLiteral("DAMAGE_AND_CONDITION"), QStringLiteral("Damage and Condition"), ddkLongText,
                  250, false, QString(), QStringLiteral("PR Damage and Condition"),
                  QStringLiteral("CI Damage and Condition"), fstBookVehicle);
    // Equipment is checked on the inspection when there is one.
    if (RowText(ABookVehicle, QStringLiteral("PR_INSPECTION_ID")).isEmpty())
        for (const auto& [name, caption] : {std::pair{"RADIO", "Radio"}, std::pair{"TOOLS", "Tools"},
                                            std::pair{"OTHERS", "Others"}, std::pair{"SPARE_WHEEL", "Spare Wheel"}}) {
            // The label is both the caption and the rest of the source name: "Spare Wheel" gives
            // "PR Spare Wheel" and "CI Spare Wheel", which load into SPARE_WHEEL.
            const QString label = QString::fromLatin1(caption);
            AddCheckField(QStringLiteral("Inspectable"), QString::fromLatin1(name), label, ddkBoolean, 50, false,
                          QString(), QStringLiteral("PR ") + label, QStringLiteral("CI ") + label, fstBookVehicle);
        }
    TDisplayDataVehicleCheck* view = AddCheckField(
        QStringLiteral("View"), QStringLiteral("INSPECTION_ID"), QStringLiteral("View Inspection"), ddkButton, 50,
        false, QString(), QStringLiteral("PR_INSPECTION_ID"), QStringLiteral("CI_INSPECTION_ID"), fstBookVehicle);
    view->DefaultValue = QStringLiteral("View");
    AddCheckField(QStringLiteral("Distance"), QStringLiteral("Miles"), QStringLiteral("MILES"), ddkInteger, 50, true,
                  QString(), QStringLiteral("PR Current Mileage"), QStringLiteral("CI Mileage"), fstBookVehicle);
    // Has no source names, so the write-back passes over it. When the unit is kilometres, its
    // value leaves through the Miles field instead.
    AddCheckField(QStringLiteral("Distance"), QStringLiteral("KMs"), QStringLiteral("KMS"), ddkInteger, 50, true,
                  QString(), QString(), QString(), fstBookVehicle);

    // Attribute pairs: "PR…" and "CI…" keys share one field.
    TAttributeValue* values = AttributeValues();
    values->LoadByEntity(RowText(ABookVehicle, QStringLiteral("BKVeh")), EntityType);
    std::unique_ptr<TAttributeDefinition> definitions = AttributeManager()->NewAttributeDefinition();
    definitions->LoadByEntityType(EntityType, true);
    TDataSet* defs = definitions->GetDataset();
    TDataSet* vals = values->GetDataset();
    for (defs->First(); !defs->Eof(); defs->Next()) {
        const QString key = defs->FieldByName(QStringLiteral("ATTRIBUTE_DEFINITION_ID"))->AsString();
        // Only the "PR"/"CI" pairs are check fields; another key has no record to fill.
        const bool paired = key.startsWith(QLatin1String("PR"), Qt::CaseInsensitive)
                            || key.startsWith(QLatin1String("CI"), Qt::CaseInsensitive);
        // A definition becomes a field only if this vehicle already has a value row for its key.
        if (!paired || !vals->Locate(QStringLiteral("ATTRIBUTE_DEFINITION_ID"), key))
            continue;
        const QString name = AttributeFieldName(key);
        // The second half of a pair finds the name already there and is skipped, so caption, kind
        // and mandatory flag come from whichever definition is read first.
        if (GetDataSet()->FieldDefs().IndexOf(name.toLower()) >= 0)
            continue;
        AddCheckField(QStringLiteral("Misc"), name, defs->FieldByName(QStringLiteral("ATTRIBUTE_NAME"))->AsString(),
                      KindOfAttribute(RowInt(defs, QStringLiteral("ATTRIBUTE_DATA_TYPE"))), 50,
                      RowInt(defs, QStringLiteral("MANDATORY")) != 0, QString(), QStringLiteral("PR") + name,
                      QStringLiteral("CI") + name, fstAttribute);
    }

    const QString fuelType = SecondaryFuelType();
    // The fuel type itself serves as the caption, and a vehicle without one gets no such field.
    if (!fuelType.isEmpty())
        AddCheckField(general, QStringLiteral("SECONDARY_FUEL_LEVEL"), fuelType, ddkPickList, 30, false, FuelLevels,
                      QStringLiteral("PR_SECONDARY_FUEL_LEVEL"), QStringLiteral("CI_SECONDARY_FUEL_LEVEL"),
                      fstBookVehicle);
    log->StopTimer(QStringLiteral("TCheckInItem.CreateFields"), QStringLiteral("All"));
}

void TCheckInItem::OpenDataSetAndCreateRecords(bool APreRentalOnly)
{
    OpenDataSet();
    TkbmMemTable* data = GetDataSet();
    data->Append();
    data->FieldByName(QStringLiteral("check_type"))->SetAsInteger(ctPreRental);
    data->FieldByName(QStringLiteral("check_type_str"))->SetAsString(QStringLiteral("Pre Rental"));
    data->Post();
    // With the pre-rental row alone, the distance driven stays 0 and Validate has nothing to
    // check.
    if (APreRentalOnly)
        return;
    data->Append();
    data->FieldByName(QStringLiteral("check_type"))->SetAsInteger(ctCheckIn);
    data->FieldByName(QStringLiteral("check_type_str"))->SetAsString(QStringLiteral("Check In"));
    data->Post();
}

void TCheckInItem::PopulateData(TDataSet* ABookVehicle, bool APreRentalOnly)
{
    // The check-in is refused before its window opens.
    KnownMileageUnit();
    TLogger* log = TQuorvelLogger::GetLogger();
    const QString stage = QStringLiteral("TCheckInItem.PopulateData");
    log->StartTimer(stage);
    {
        // Holds back the distance calculation, and with it the OnChange notice, while the readings
        // arrive one by one.
        m_populating = true;
        // The new rows are posted before their values are loaded, so mandatory columns would
        // otherwise be empty at that point. The guard turns the checks on again even if loading
        // throws.
        TurnOffMandatoryFields();
        const auto restore = qScopeGuard([this] {
            TurnOnMandatoryFields();
            m_populating = false;
        });
        OpenDataSetAndCreateRecords(APreRentalOnly);
        // The handlers are attached once the table is open; they keep Miles and KMs in step.
        TkbmMemTable* data = GetDataSet();
        // Attached before loading, since only one of the two columns is filled from the vehicle
        // row and its handler has to supply the other.
        data->FieldByName(QStringLiteral("miles"))->OnChange = [this](TField* F) { MilesChanged(F); };
        data->FieldByName(QStringLiteral("kms"))->OnChange = [this](TField* F) { KmsChanged(F); };
        log->StopTimer(stage, QStringLiteral("OpenDataSetAndCreateRecords"));
        PopulateFieldsFromBookVehicle(ABookVehicle);
        log->StopTimer(stage, QStringLiteral("PopulateFieldsFromBookVehicle"));
        PopulateFieldsFromAttribute();
        log->StopTimer(stage, QStringLiteral("PopulateFieldsFromAttribute"));
    }
    // Placed after the inner block because the guard must have cleared m_populating first; inside
    // the block the call would return without calculating.
    CalcMilesDriven();
    log->StopTimer(stage, QStringLiteral("CalcMilesDriven"));
}

void TCheckInItem::PopulateFieldsFromBookVehicle(TDataSet* ABookVehicle)
{
    m_bookVehicle = ABookVehicle;
    TkbmMemTable* data = GetDataSet();
    const int unit = MileageUnit();
    for (data->First(); !data->Eof(); data->Next()) {
        const bool preRental = data->FieldByName(QStringLiteral("check_type"))->AsInteger() == ctPreRental;
        const QString prefix = preRental ? QStringLiteral("PR") : QStringLiteral("CI");
        const QString odometer = preRental ? QStringLiteral("PR Current Mileage") : QStringLiteral("CI Mileage");
        for (TField* column : ABookVehicle->Fields()) {
            const QString name = column->FieldName();
            // The test ignores case so that "ci_fuel_level" matches too. It lets through a column
            // such as "Price" as well, which is then dropped below unless a field PRICE exists.
            if (!name.startsWith(prefix, Qt::CaseInsensitive))
                continue;
            // The odometer is taken out of the general rule because its target depends on the
            // unit: miles for 0, kilometres for 1.
            if (name.compare(odometer, Qt::CaseInsensitive) == 0) {
                if (unit == 0 || unit == 1)
                    TQuorvelDataLayer::SetFieldValue(data, unit == 0 ? QStringLiteral("miles") : QStringLiteral("kms"),
                                                     column->Value(), true);
                continue;
            }
            if (data->FindField(ColumnFieldName(name, prefix)))
                TQuorvelDataLayer::SetFieldValue(data, ColumnFieldName(name, prefix), column->Value(), true);
        }
    }
    data->SetIndexFieldNames(QStringLiteral("check_type"));
}

void TCheckInItem::PopulateFieldsFromAttribute()
{
    TkbmMemTable* data = GetDataSet();
    TAttributeValue* values = AttributeValues();
    values->LoadByEntity(BKVeh(), EntityType);
    TDataSet* vals = values->GetDataset();
    for (vals->First(); !vals->Eof(); vals->Next()) {
        const QString key = vals->FieldByName(QStringLiteral("ATTRIBUTE_DEFINITION_ID"))->AsString();
        int type = -1;
        if (key.startsWith(QLatin1String("PR"), Qt::CaseInsensitive))
            type = ctPreRental;
        else if (key.startsWith(QLatin1String("CI"), Qt::CaseInsensitive))
            type = ctCheckIn;
        // With only a pre-rental row, the search for the check-in row fails and the CI values are
        // passed over.
        if (type < 0 || !data->Locate(QStringLiteral("check_type"), type))
            continue;
        if (data->FindField(AttributeFieldName(key)))
            TQuorvelDataLayer::SetFieldValue(data, AttributeFieldName(key),
                                             vals->FieldByName(QStringLiteral("ATTRIBUTE_VALUE"))->Value(), true);
    }
}

// The readings are kept outside the table so that the distance can be worked out without moving
// the cursor between the rows. AMiles and AKms belong to the same reading, so both are always set
// together.
void TCheckInItem::SetMileage(int ACheckType, int AMiles, int AKms)
{
    (ACheckType == ctPreRental ? m_preRentalMileage : m_checkInMileage) = AMiles;
    (ACheckType == ctPreRental ? m_preRentalKms : m_checkInKms) = AKms;
}

void TCheckInItem::MilesChanged(TField* AField)
{
    TDataSet* data = AField->DataSet();
    const int miles = AsWholeNumber(AField);
    TField* kms = data->FieldByName(QStringLiteral("kms"));
    // The other column's handler is taken off while that column is written; otherwise KmsChanged
    // would answer by converting back and overwriting the miles just typed. The guard puts it back
    // even if the write throws.
    auto handler = std::move(kms->OnChange);
    kms->OnChange = nullptr;
    const auto restore = qScopeGuard([&] { kms->OnChange = std::move(handler); });
    // Whichever handler runs first makes the converter, and both then use it with the same
    // factors: Convert goes from miles to kilometres and ConvertBack the other way.
    if (!m_converter) {
        m_converter = std::make_unique<TUnitConverter>();
        m_converter->SetForwardFactor(MilesToKms);
        m_converter->SetReverseFactor(KmsToMiles);
    }
    // 100 miles convert to 160.93 and are stored as 161 kilometres.
    const int converted = int(std::lround(m_converter->Convert(miles)));
    SetMileage(data->FieldByName(QStringLiteral("check_type"))->AsInteger(), miles, converted);
    // An empty reading clears the other column instead of showing 0 there, although the stored
    // readings do become 0.
    if (AField->IsNull())
        kms->Clear();
    else
        kms->SetAsInteger(converted);
    CalcMilesDriven();
}

void TCheckInItem::KmsChanged(TField* AField)
{
    TDataSet* data = AField->DataSet();
    if (!m_converter) {
        m_converter = std::make_unique<TUnitConverter>();
        m_converter->SetForwardFactor(MilesToKms);
        m_converter->SetReverseFactor(KmsToMiles);
    }
    const double miles = m_converter->ConvertBack(AsWholeNumber(AField));
    SetMileage(data->FieldByName(QStringLiteral("check_type"))->AsInteger(), int(std::trunc(miles)),
               AsWholeNumber(AField));
    TField* milesField = data->FieldByName(QStringLiteral("miles"));
    // The mirror of MilesChanged: without this the kilometres typed would be replaced by a figure
    // converted from rounded miles.
    auto handler = std::move(milesField->OnChange);
    milesField->OnChange = nullptr;
    const auto restore = qScopeGuard([&] { milesField->OnChange = std::move(handler); });
    // 100 kilometres convert to 62.14, so the miles column shows 62.
    if (AField->IsNull())
        milesField->Clear();
    else
        milesField->SetAsInteger(int(std::lround(miles)));
    CalcMilesDriven();
}

void TCheckInItem::CalcMilesDriven()
{
    // While loading, one row may have its reading and the other not yet; PopulateData calls this
    // again when both are in.
    if (m_populating)
        return;
    m_milesDriven = 0;
    // Needs both rows. Readings of 12000 and 12350 give 350, and a check-in reading below the
    // pre-rental one gives 0 instead of a negative distance.
    if (GetDataSet()->Active() && GetDataSet()->RecordCount() == 2)
        m_milesDriven = std::max(0, m_checkInMileage - m_preRentalMileage);
    // Told after each calculation, whether or not the distance has changed.
    if (OnChange)
        OnChange();
}

int TCheckInItem::GetMilesDriven()
{
    // The answer is in the configured unit, whatever the name says: with unit 1 it is kilometres.
    // An unknown unit gives 0 instead of the exception KnownMileageUnit would raise.
    switch (MileageUnit()) {
    case 0: return m_milesDriven;
    // From the kilometre readings themselves, not from miles rounded through the conversion.
    case 1:
        return GetDataSet()->Active() && GetDataSet()->RecordCount() == 2 ? std::max(0, m_checkInKms - m_preRentalKms)
                                                                          : 0;
    default: return 0;
    }
}

void TCheckInItem::SaveValues()
{
    // Mandatory checks are off during the write-back, and the guard restores them if it throws.
    // Validate is not called from here, so a caller who wants the check-in tested has to do that
    // first.
    TurnOffMandatoryFields();
    const auto restore = qScopeGuard([this] { TurnOnMandatoryFields(); });
    WriteBackValues();
}

void TCheckInItem::WriteBackValues()
{
    // Nothing is written if CreateFields has not supplied a vehicle row or the table was never
    // opened.
    if (!m_bookVehicle || !GetDataSet()->Active())
        return;
    TAttributeValue* values = AttributeValues();
    // Loaded again so that the search below works on the keys stored now, which decides between
    // changing a value and adding one.
    values->LoadByEntity(BKVeh(), EntityType);
    TDataSet* vals = values->GetDataset();
    TkbmMemTable* data = GetDataSet();
    // Another unit would leave the odometer unrecorded: nothing is written.
    const int unit = KnownMileageUnit();
    TDisplayDataVehicleCheckList* fields = GetFieldList();
    for (data->First(); !data->Eof(); data->Next()) {
        const bool preRental = data->FieldByName(QStringLiteral("check_type"))->AsInteger() == ctPreRental;
        for (int i = 0; i < fields->Count(); ++i) {
            const TDisplayDataVehicleCheck& field = *fields->At(i);
            // The row picks the target: FUEL_LEVEL goes to "PR Fuel Level" from the pre-rental row
            // and to "ci_fuel_level" from the check-in row.
            const QString target = preRental ? field.FirstCheckFieldName : field.SecondCheckFieldName;
            TField* value = data->FindField(field.FieldName);
            if (target.isEmpty() || !value)
                continue;
            if (field.FieldSourceType == fstBookVehicle) {
                // A target column the query does not have is skipped, so one missing column does
                // not stop the others from being written.
                if (!m_bookVehicle->FindField(target))
                    continue;
                QVariant v = value->Value();
                if (field.FieldName == u"Miles") {
                    // The reading is written in the unit it was typed in: kilometres are not
                    // rounded through miles and back.
                    if (unit == 1)
                        v = data->FieldByName(QStringLiteral("kms"))->Value();
                }
                TQuorvelDataLayer::SetFieldValue(m_bookVehicle, target, v, true);
            } else if (field.FieldSourceType == fstAttribute) {
                // An existing value is overwritten even with a blank, so clearing a field takes
                // effect. A value not stored yet is added only when there is text, which avoids
                // empty attribute rows.
                if (vals->Locate(QStringLiteral("ATTRIBUTE_DEFINITION_ID"), target)) {
                    values->Edit();
                    values->SetAttributeValue(value->Value());
                    values->Post();
                } else if (!value->AsString().isEmpty()) {
                    AddAttributeValue(values, target, value->Value(), BKVeh(), EntityType);
                }
            }
        }
    }
    // Saved once after both rows are done, and only if something changed. The vehicle row is
    // different: its fields are set here, but nothing in this method saves it.
    if (values->IsModified())
        values->Save();
}

void TCheckInItem::Validate()
{
    TkbmMemTable* data = GetDataSet();
    // Locate also moves the cursor to the check-in row, and the loop below reads its values from
    // there. The pre-rental row is not validated.
    if (!data->Active() || !data->Locate(QStringLiteral("check_type"), int(ctCheckIn)))
        return;
    TDisplayDataVehicleCheckList* fields = GetFieldList();
    // The list validates the values held by its own field objects, not the table, so they are
    // copied over first as text, with null as an empty string.
    for (int i = 0; i < fields->Count(); ++i)
        if (TField* f = data->FindField(fields->At(i)->FieldName))
            fields->At(i)->SetFieldValue(f->IsNull() ? QString() : f->AsString());
    fields->Validate();
}

TCheckInManager::TCheckInManager(TComponent* AOwner) : TQuorvelBusinessObjectManager(AOwner, staticMetaObject) {}

TCheckInManager* TCheckInManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TCheckInManager>();
}

std::unique_ptr<TCheckInItem> TCheckInManager::CreateCheckInItem(TCSBOOKING* ABooking, const QString& ARegistrationNo)
{
    // Each call makes a new item that the caller owns. It has no fields or rows until CreateFields
    // and PopulateData have run.
    return std::make_unique<TCheckInItem>(ABooking, ARegistrationNo);
}
