/*
 * Implements the vehicle group record on top of its dataset: loading, defaults for new and copied
 * rows, checks, archiving and saving. The getters and setters work on the fields of the current
 * row, and the other methods go through them, so an edit stays in the dataset until DoApplyUpdates
 * sends it to the server. Validate and Archive report a refusal by throwing. Neither is called
 * from the save in this class, so a caller that wants the checks must run Validate before saving.
 * The model and manager classes at the end add a read of the models and the shared instance.
 */
#include "uVehicleGroup.h"

#include "Common/qmUtils.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <memory>

namespace {

const QString kGroup = QStringLiteral("Group");

// Handed to the base manager in the constructor below, so that violations it reports arrive as
// this module's own exception type.
void RaiseManagerViolation(const QString& AMessage)
{
    throw EVehicleGroupManager(AMessage);
}

// -1/0 in the row, true/false to callers.
QVariant DBBool(bool AValue)
{
    return AValue ? -1 : 0;
}

} // namespace

// With AOpen false the query is selected but left closed, so the caller can open it later. Any
// standard exception on the way is rethrown as EVehicleGroup with its text kept.
void TVehicleGroup::LoadAllVehicleGroups(bool AOpen)
{
    try {
        TDataSet* query =
            GetDataProvider()->SelectDataset(QStringLiteral("TVehicleGroup.LoadAllVehicleGroups"), QString(), false);
        if (AOpen)
            GetDataProvider()->OpenWithParams(query, {});
    } catch (const std::exception& e) {
        throw EVehicleGroup(QStringLiteral("Unable to load Vehicle Group: %1").arg(ExceptionMessage(e)));
    }
}

// Fills a new row with a generated key and starting values that lie within the limits of Validate,
// such as 17 for both minimum ages. The group code and the group index get no value here, and
// Validate asks for both.
void TVehicleGroup::DoAfterAppend()
{
    QString key;
    GeneratePkey(key);
    SetFieldValue(QStringLiteral("GROUP_PKEY"), key);
    SetDefaultTarRate(QStringLiteral("STD"));
    SetAvMileagePerDay(0);
    SetAvMileagePerWeek(0);
    SetAvMileagePerWeekend(0);
    SetMinimumAge(17);
    SetCOIMinAge(17);
    SetUseWebBookingQuote(false);
    SetNoOfDoors(4);
    SetNoOfSeats(4);
    SetGroupStatus(false);
}

// The base copy must come first: it brings over the source row's values, and the lines after it
// replace those the copy may not share.
void TVehicleGroup::DuplicateRecord()
{
    TQuorvelBusinessObject::DuplicateRecord();
    QString key;
    GeneratePkey(key);
    // The copy is a row of its own: a key of its own and a version of none yet.
    SetFieldValue(QStringLiteral("GROUP_PKEY"), key);
    // An invalid QVariant clears the field, and DoApplyUpdates fills it on the first save.
    SetFieldValue(QStringLiteral("VERSION_NO"), QVariant());
    // The group code is the key field, so the copy cannot keep its source's code. NEW holds the
    // place until the user enters a real one.
    SetGroup(QStringLiteral("NEW"));
}

// Gathers every failed check before throwing, so the user sees all problems at once, in the order
// of the checks. An empty group code together with index 0 gives two lines in one exception.
// Nothing is changed in the row.
void TVehicleGroup::Validate()
{
    QString text;
    auto check = [&text](bool AFailed, const char* AMessage) {
        if (AFailed)
            text += QString::fromLatin1(AMessage) + QStringLiteral("\r\n");
    };
    // Both limits are allowed values: for 17 to 100, ages 17 and 100 pass while 16 and 101 fail.
    auto outside = [](int AValue, int ALow, int AHigh) { return AValue < ALow || AValue > AHigh; };
    check(GetGroup().trimmed().isEmpty(), "Group cannot be empty.");
    check(outside(GetMinimumAge(), 17, 100), "HOI Minimum Age must be between 17 and 100.");
    check(outside(GetCOIMinAge(), 17, 100), "COI Minimum Age must be between 17 and 100.");
    // A maximum of 0 (or none) is no maximum; one set must not be below its minimum.
    check(GetHOIMaxAge() != 0 && GetHOIMaxAge() < GetMinimumAge(),
          "HOI Maximum Age cannot be below the HOI Minimum Age.");
    // For example, a minimum of 25 with a maximum of 21 fails, 25 with 25 passes, and 25 with 0
    // passes as no maximum.
    check(GetCOIMaxAge() != 0 && GetCOIMaxAge() < GetCOIMinAge(),
          "COI Maximum Age cannot be below the COI Minimum Age.");
    check(outside(GetAvMileagePerDay(), 0, 500000), "Average Miles Per Day must be between 0 and 500,000.");
    check(outside(GetAvMileagePerWeek(), 0, 500000), "Average Miles Per Week must be between 0 and 500,000.");
    check(outside(GetAvMileagePerWeekend(), 0, 500000), "Average Miles Per Weekend must be between 0 and 500,000.");
    check(GetDefaultTarRate().trimmed().isEmpty(), "Tariff Rate cannot be empty.");
    check(GetGroupIndex() < 1, "Group Index must be greater than 0.");
    // These fields matter only to a group used for web booking quotes; for other groups they may
    // stay empty or out of range.
    if (GetUseWebBookingQuote()) {
        check(GetGroupTypeID().trimmed().isEmpty(), "Type cannot be empty.");
        check(GetFuelID().trimmed().isEmpty(), "Fuel cannot be empty.");
        check(GetTransmissionID().trimmed().isEmpty(), "Transmission cannot be empty.");
        check(outside(GetNoOfDoors(), 1, 9), "No of Doors must be between 1 and 9.");
        check(outside(GetNoOfSeats(), 1, 99), "No of Seat must be between 1 and 99.");
        check(GetExampleModelID().trimmed().isEmpty(), "Example Make & Model cannot be empty.");
    }
    if (!text.isEmpty())
        throw EQVGroupException(text);
}

// Refuses while the query returns any vehicle for this group, and otherwise marks the current row
// as archived. The mark is only a field change, so the caller still has to save it.
void TVehicleGroup::Archive()
{
    std::unique_ptr<TMWClientQuery> live(
        QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TVehicleGroup.LiveVehiclesOfGroup")));
    // Both values must be set before Open, which runs the query with them.
    live->ParamByName(QStringLiteral("status")).Value = QStringLiteral("OFF_FLEET");
    live->ParamByName(QStringLiteral("igroup")).Value = GetGroup();
    live->Open();
    if (!live->IsEmpty()) {
        // Two vehicles AB1 and CD2 give "Cannot Archive, Live Vehicles : AB1, CD2, ", with the
        // separator also after the last one.
        QString text = QStringLiteral("Cannot Archive, Live Vehicles : ");
        for (live->First(); !live->Eof(); live->Next())
            text += live->FieldByName(QStringLiteral("CURRENT_REG_NO"))->AsString() + QStringLiteral(", ");
        throw EQVException(text);
    }
    SetGroupStatus(true);
}

// Needs no vehicle check, unlike Archive. This too stays unsaved until the updates are applied.
void TVehicleGroup::Unarchive()
{
    SetGroupStatus(false);
}

// Not a pure query: it ends an edit in progress by posting it, so that the base class's answer
// covers those values too. Code that goes on changing fields afterwards may have to put the
// dataset back into edit state.
bool TVehicleGroup::IsModified()
{
    TDataSet* data = GetDataset();
    if (data && (data->State() == dsEdit || data->State() == dsInsert))
        data->Post();
    return TQuorvelBusinessObject::IsModified();
}

// Saves in a fixed order: post the pending edit, stamp the current row with a new version, then
// resolve the dataset to the server. A missing or closed dataset is no error; there is simply
// nothing to save.
void TVehicleGroup::DoApplyUpdates()
{
    TDataSet* data = GetDataset();
    if (!data || !data->Active())
        return;
    if (data->State() == dsEdit || data->State() == dsInsert)
        data->Post();
    // Stamping needs a current row. An empty dataset skips it but still goes on to the resolve
    // below.
    if (!data->IsEmpty()) {
        data->Edit();
        // A new GUID each time makes every save of the row distinguishable from the one before. It
        // must be posted before the dataset joins the resolve array, or the new version would
        // still be a pending edit.
        data->FieldByName(QStringLiteral("VERSION_NO"))->SetAsString(CreateGUIDString(false, true));
        data->Post();
    }
    TResolveArray resolve;
    QuorvelDataLayer()->AddToResolveArray(data, resolve);
    QuorvelDataLayer()->ResolveDatasetArray(resolve);
}

QString TVehicleGroup::GetGroup()
{
    return GetFieldAsString(kGroup);
}
// Codes are kept in upper case, so "cv1" is stored as "CV1" whoever sets it.
void TVehicleGroup::SetGroup(const QString& AValue)
{
    SetFieldValue(kGroup, AValue.toUpper());
}
QString TVehicleGroup::GetDescription()
{
    return GetFieldAsString(QStringLiteral("DESCRIPTION"));
}
// Upper-cased like the group code; the other text setters store the value as given.
void TVehicleGroup::SetDescription(const QString& AValue)
{
    SetFieldValue(QStringLiteral("DESCRIPTION"), AValue.toUpper());
}
QString TVehicleGroup::GetCategoryID()
{
    return GetFieldAsString(QStringLiteral("Category ID"));
}
void TVehicleGroup::SetCategoryID(const QString& AValue)
{
    SetFieldValue(QStringLiteral("Category ID"), AValue);
}
QString TVehicleGroup::GetDefaultTarRate()
{
    return GetFieldAsString(QStringLiteral("Default_Tar_Rate"));
}
void TVehicleGroup::SetDefaultTarRate(const QString& AValue)
{
    SetFieldValue(QStringLiteral("Default_Tar_Rate"), AValue);
}
// Money crosses the field boundary as a double in both directions and is Currency only to callers.
Currency TVehicleGroup::GetDeposit()
{
    return Currency(GetFieldAsFloat(QStringLiteral("Deposit")));
}
void TVehicleGroup::SetDeposit(Currency AValue)
{
    SetFieldValue(QStringLiteral("Deposit"), AValue.ToDouble());
}
Currency TVehicleGroup::GetEstimatedDailyCost()
{
    return Currency(GetFieldAsFloat(QStringLiteral("ESTIMATED_DAILYCOST")));
}
void TVehicleGroup::SetEstimatedDailyCost(Currency AValue)
{
    SetFieldValue(QStringLiteral("ESTIMATED_DAILYCOST"), AValue.ToDouble());
}
// Validate accepts 1 and above.
int TVehicleGroup::GetGroupIndex()
{
    return GetFieldAsInteger(QStringLiteral("GROUP_INDEX"));
}
void TVehicleGroup::SetGroupIndex(int AValue)
{
    SetFieldValue(QStringLiteral("GROUP_INDEX"), AValue);
}
// True means archived: Archive sets it, Unarchive and the defaults of a new row clear it.
bool TVehicleGroup::GetGroupStatus()
{
    return GetFieldAsBoolean(QStringLiteral("GROUP_STATUS"));
}
void TVehicleGroup::SetGroupStatus(bool AValue)
{
    SetFieldValue(QStringLiteral("GROUP_STATUS"), DBBool(AValue));
}
// This is the minimum that Validate reports as the HOI Minimum Age, although the column name has
// no prefix.
int TVehicleGroup::GetMinimumAge()
{
    return GetFieldAsInteger(QStringLiteral("Minimum Age"));
}
void TVehicleGroup::SetMinimumAge(int AValue)
{
    SetFieldValue(QStringLiteral("Minimum Age"), AValue);
}
// 0 stands for no maximum, as it does for GetCOIMaxAge.
int TVehicleGroup::GetHOIMaxAge()
{
    return GetFieldAsInteger(QStringLiteral("HOI_MAX_AGE"));
}
void TVehicleGroup::SetHOIMaxAge(int AValue)
{
    SetFieldValue(QStringLiteral("HOI_MAX_AGE"), AValue);
}
int TVehicleGroup::GetCOIMinAge()
{
    return GetFieldAsInteger(QStringLiteral("COI_MIN_AGE"));
}
void TVehicleGroup::SetCOIMinAge(int AValue)
{
    SetFieldValue(QStringLiteral("COI_MIN_AGE"), AValue);
}
int TVehicleGroup::GetCOIMaxAge()
{
    return GetFieldAsInteger(QStringLiteral("COI_MAX_AGE"));
}
void TVehicleGroup::SetCOIMaxAge(int AValue)
{
    SetFieldValue(QStringLiteral("COI_MAX_AGE"), AValue);
}
// A column separate from "Minimum Age"; neither the defaults nor Validate touch it.
int TVehicleGroup::GetLowerAge()
{
    return GetFieldAsInteger(QStringLiteral("Lower Age"));
}
void TVehicleGroup::SetLowerAge(int AValue)
{
    SetFieldValue(QStringLiteral("Lower Age"), AValue);
}
// The day, week and weekend averages are independent fields: none is derived from another, and
// each is checked on its own against 0 to 500,000.
int TVehicleGroup::GetAvMileagePerDay()
{
    return GetFieldAsInteger(QStringLiteral("Av Mileage per Day"));
}
void TVehicleGroup::SetAvMileagePerDay(int AValue)
{
    SetFieldValue(QStringLiteral("Av Mileage per Day"), AValue);
}
int TVehicleGroup::GetAvMileagePerWeek()
{
    return GetFieldAsInteger(QStringLiteral("Av Mileage per Week"));
}
void TVehicleGroup::SetAvMileagePerWeek(int AValue)
{
    SetFieldValue(QStringLiteral("Av Mileage per Week"), AValue);
}
int TVehicleGroup::GetAvMileagePerWeekend()
{
    return GetFieldAsInteger(QStringLiteral("Av Mileage per Weekend"));
}
void TVehicleGroup::SetAvMileagePerWeekend(int AValue)
{
    SetFieldValue(QStringLiteral("Av Mileage per Weekend"), AValue);
}
QString TVehicleGroup::GetExteriorFrogID()
{
    return GetFieldAsString(QStringLiteral("exterior_frog_id"));
}
void TVehicleGroup::SetExteriorFrogID(const QString& AValue)
{
    SetFieldValue(QStringLiteral("exterior_frog_id"), AValue);
}
QString TVehicleGroup::GetInteriorFrogID()
{
    return GetFieldAsString(QStringLiteral("interior_frog_id"));
}
void TVehicleGroup::SetInteriorFrogID(const QString& AValue)
{
    SetFieldValue(QStringLiteral("interior_frog_id"), AValue);
}
QString TVehicleGroup::GetAcrissGroupPkey()
{
    return GetFieldAsString(QStringLiteral("ACRISS_GROUP_PKEY"));
}
void TVehicleGroup::SetAcrissGroupPkey(const QString& AValue)
{
    SetFieldValue(QStringLiteral("ACRISS_GROUP_PKEY"), AValue);
}
bool TVehicleGroup::GetPublishToKTN()
{
    return GetFieldAsBoolean(QStringLiteral("PUBLISH_TO_KTN"));
}
// Written through DBBool, so the row holds -1 for true, as for the other flags here.
void TVehicleGroup::SetPublishToKTN(bool AValue)
{
    SetFieldValue(QStringLiteral("PUBLISH_TO_KTN"), DBBool(AValue));
}
// Turning this on makes type, fuel, transmission, doors, seats and example model subject to
// Validate.
bool TVehicleGroup::GetUseWebBookingQuote()
{
    return GetFieldAsBoolean(QStringLiteral("USE_WEB_BOOKING_QUOTE"));
}
void TVehicleGroup::SetUseWebBookingQuote(bool AValue)
{
    SetFieldValue(QStringLiteral("USE_WEB_BOOKING_QUOTE"), DBBool(AValue));
}
QString TVehicleGroup::GetGroupTypeID()
{
    return GetFieldAsString(QStringLiteral("GROUP_TYPE_ID"));
}
void TVehicleGroup::SetGroupTypeID(const QString& AValue)
{
    SetFieldValue(QStringLiteral("GROUP_TYPE_ID"), AValue);
}
QString TVehicleGroup::GetFuelID()
{
    return GetFieldAsString(QStringLiteral("FUEL_ID"));
}
void TVehicleGroup::SetFuelID(const QString& AValue)
{
    SetFieldValue(QStringLiteral("FUEL_ID"), AValue);
}
QString TVehicleGroup::GetTransmissionID()
{
    return GetFieldAsString(QStringLiteral("TRANSMISSION_ID"));
}
void TVehicleGroup::SetTransmissionID(const QString& AValue)
{
    SetFieldValue(QStringLiteral("TRANSMISSION_ID"), AValue);
}
// Starts at 4 in a new row; web booking groups must stay within 1 to 9.
int TVehicleGroup::GetNoOfDoors()
{
    return GetFieldAsInteger(QStringLiteral("NO_OF_DOORS"));
}
void TVehicleGroup::SetNoOfDoors(int AValue)
{
    SetFieldValue(QStringLiteral("NO_OF_DOORS"), AValue);
}
// Also starts at 4, with 1 to 99 allowed for web booking groups.
int TVehicleGroup::GetNoOfSeats()
{
    return GetFieldAsInteger(QStringLiteral("NO_OF_SEATS"));
}
void TVehicleGroup::SetNoOfSeats(int AValue)
{
    SetFieldValue(QStringLiteral("NO_OF_SEATS"), AValue);
}
QString TVehicleGroup::GetExampleModelID()
{
    return GetFieldAsString(QStringLiteral("EXAMPLE_MODEL_ID"));
}
void TVehicleGroup::SetExampleModelID(const QString& AValue)
{
    SetFieldValue(QStringLiteral("EXAMPLE_MODEL_ID"), AValue);
}
QString TVehicleGroup::GetDriverRequirements()
{
    return GetFieldAsString(QStringLiteral("DRIVER_REQUIREMENTS"));
}
void TVehicleGroup::SetDriverRequirements(const QString& AValue)
{
    SetFieldValue(QStringLiteral("DRIVER_REQUIREMENTS"), AValue);
}
// Has no setter, since the value belongs to the save: DoApplyUpdates writes it and DuplicateRecord
// clears it.
QString TVehicleGroup::GetVersionNo()
{
    return GetFieldAsString(QStringLiteral("VERSION_NO"));
}

// Unlike the load of the groups, this one opens the query at once, and failures carry their own
// exception type.
void TVehicleGroupModel::LoadAllVehicleGroupModels()
{
    try {
        TDataSet* query = GetDataProvider()->SelectDataset(
            QStringLiteral("TVehicleGroupModel.LoadAllVehicleGroupModels"), QString(), false);
        GetDataProvider()->OpenWithParams(query, {});
    } catch (const std::exception& e) {
        throw EVehicleGroupModel(QStringLiteral("Unable to load Vehicle Group Models: %1").arg(ExceptionMessage(e)));
    }
}

QString TVehicleGroupModel::GetModel()
{
    return GetFieldAsString(QStringLiteral("Model"));
}

// Passes this class's meta-object and the violation handler to the base, which does the rest of
// the set-up.
TVehicleGroupManager::TVehicleGroupManager(TComponent* AOwner)
    : TQuorvelBusinessObjectManager(AOwner, staticMetaObject, &RaiseManagerViolation)
{}

TVehicleGroupManager* TVehicleGroupManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TVehicleGroupManager>();
}
