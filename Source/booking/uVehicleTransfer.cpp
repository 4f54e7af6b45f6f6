/*
 * Moves a vehicle to another site by recording the move as a booking. CreateTransfer opens five
 * sets, refuses unsuitable vehicles, then fills the sets in a fixed order: vehicle and stats feed
 * the booking, the booking feeds its vehicle row, and that row feeds the availability record. Put
 * and Stored carry the values between sets, and NullNumbersToZero fills the gaps before the two
 * booking rows are posted. The sets are resolved together, and only then are the vehicle's future
 * bookings released.
 */
#include "uVehicleTransfer.h"

#include "uBookVehicle.h"
#include "uBooking.h"
#include "uDisassociateBooking.h"

#include "ClientCommon/UdmBaseDataClass.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uVatPeriod.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicles/uResourceAvailability.h"
#include "Source/vehicles/uVehicle.h"
#include "Source/vehicles/uVehicleStats.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"

#include <memory>

namespace {

void Put(TDataSet* ADataSet, const char* AName, const QVariant& AValue)
{
    ADataSet->FieldByName(QString::fromLatin1(AName))->SetValue(AValue);
}

// The value as stored, Null kept, so that a copied field carries a Null across; the transfer's
// fields are fixed, so a missing one is a fault and throws.
QVariant Stored(TDataSet* ADataSet, const char* AName)
{
    return ADataSet->FieldByName(QString::fromLatin1(AName))->Value();
}

// The time fields hold hours and minutes.
QString TimeText(TDateTime AValue)
{
    return FormatDateTime(QStringLiteral("hh:nn"), AValue);
}

// Every numeric or flag field still empty takes 0: the new rows carry no nulls there. An
// empty set read from SQLite may type its columns as text; the columns that refuse a null
// are named so they take 0 all the same.
void NullNumbersToZero(TDataSet* ADataSet)
{
    static const char* const notNull[] = {
        "Client Not Driver",    "Charge VAT",         "RetainRateChanges",    "RetainPeriodChanges",
        "HasSecondaryInvoice",  "Posted to Accounts", "Cust is an Account",   "VOR",
        "CONTRACTHIRE",         "PartBill",           "InvoiceInAdvance",     "PBByBKProportion",
        "WeekEndsAsGradceDays", "GRACE_MINUTES",      "CONSOLIDATED_INVOICE", "CONSOLIDATE_INVOICE",
        "KTN_VERSION_NO",       "rec_versionno"};
    // FindField skips names the set does not have, which lets the booking and the booking vehicle
    // row share one list.
    for (const char* name : notNull)
        if (TField* field = ADataSet->FindField(QString::fromLatin1(name)); field && field->IsNull())
            field->SetValue(0);
    for (int i = 0; i < ADataSet->Fields().Count(); ++i) {
        TField* field = ADataSet->Fields()[i];
        // Fields that are not stored are left out here, and so are text and date fields through
        // the default branch, which keep their nulls.
        if (!field->IsNull() || !field->IsStored())
            continue;
        switch (field->DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftLargeint:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd: field->SetValue(0); break;
        case ftBoolean: field->SetAsBoolean(false); break;
        default: break;
        }
    }
}

QVariant Moment(TDateTime AValue)
{
    return QVariant::fromValue(AValue);
}

} // namespace

TVehicleTransferManager::TVehicleTransferManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject)
{}

TVehicleTransferManager* TVehicleTransferManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TVehicleTransferManager>();
}

// ATransferStatus steers more than the status fields: "ON HIRE" leaves out the availability row
// and "CHECKED IN" leaves the stats row alone. AStockCode finds the vehicle, while ARegistrationNo
// serves only the release of future bookings at the end.
void TVehicleTransferManager::CreateTransfer(const QString& AStockCode, const QString& ATargetSite,
                                             const QString& ATransferStatus, bool AMoveBaseSite,
                                             const QString& ARegistrationNo, const QString& ADriver,
                                             const QString& ABookingUser, int ATransferMinutes)
{
    std::unique_ptr<TBooking> bookingObject = TBookingManager::GetInstance()->NewBooking();
    std::unique_ptr<TBookVehicle> bookVehicleObject = TBookVehicleManager::GetInstance()->NewBookVehicle();
    std::unique_ptr<TVehicle> vehicleObject(TVehicleManager::GetInstance()->NewVehicle());
    std::unique_ptr<TVehicleStats> statsObject(TVehicleStatsManager::GetInstance()->NewVehicleStats());
    auto availabilityObject = std::make_unique<uResourceAvailability::TResourceAvailability>();

    bookingObject->LoadEmptyBooking(false);
    bookVehicleObject->LoadEmptyBookVehicle(false);
    vehicleObject->LoadVehicleByVehicleID(AStockCode, false);
    statsObject->LoadDetailedVehicles(AStockCode, false);
    availabilityObject->LoadEmptyResourceAvailability(false);
    TMWClientQuery* booking = bookingObject->GetQuery();
    TMWClientQuery* bookVehicle = bookVehicleObject->GetQuery();
    TMWClientQuery* vehicle = vehicleObject->GetQuery();
    TMWClientQuery* stats = statsObject->GetQuery();
    TMWClientQuery* availability = availabilityObject->GetQuery();
    // All five sets are opened in one call; the emptiness tests and field reads below depend on
    // it.
    QuorvelDataLayer()->OpenQueries({booking, bookVehicle, vehicle, stats, availability}, true, 0);

    // These checks stand before the first Append and GetNextID, so a refused transfer uses up no
    // booking number and leaves no half-filled row.
    if (vehicle->IsEmpty())
        throw EVehicleTransferManager(QStringLiteral("Vehicle \"%1\" not found.").arg(AStockCode));
    if (stats->IsEmpty())
        throw EVehicleTransferManager(QStringLiteral("Vehicle Stats for Vehicle \"%1\" not found.").arg(AStockCode));
    // A vehicle out on hire or off the fleet is not at a site to move from.
    const QString status = Stored(stats, "Status").toString().trimmed().toUpper();
    if (status == QLatin1String("ON HIRE") || status == QLatin1String("OFF_FLEET"))
        throw EVehicleTransferManager(RefusedStatusText(status));

    // Read once, so that the VAT period, the booking time and the check-out date agree even when
    // the work runs across midnight.
    const TDateTime now = Clock();
    // A day has 1440 minutes, so 90 minutes add 0.0625. A start at 23:30 ends at 01:00 on the next
    // day, and both the date and the time below are taken from this one value.
    const TDateTime end(now.Value() + ATransferMinutes / 1440.0);
    // Kept before the vehicle's Current Site is overwritten further down: the booking must name
    // the site the vehicle leaves.
    const QString currentSite = Stored(vehicle, "Current Site").toString();

    booking->Append();
    Put(booking, "Booking No", QuorvelApplication()->GetNextID(QStringLiteral("#")));
    Put(booking, "VAT_PERIOD_ID", TVatPeriodManager::GetInstance()->GetVatPeriodIDForDate(now));
    Put(booking, "Client No", QStringLiteral("#VT1"));
    Put(booking, "InvoiceSite", currentSite);
    Put(booking, "OriginatingSite", currentSite);
    // Copied through Stored, so a vehicle without a group passes on its Null instead of an empty
    // text.
    Put(booking, "Required Group", Stored(vehicle, "Group"));
    Put(booking, "Required CO Date", Moment(now.DatePart()));
    Put(booking, "Required CO Time", TimeText(now));
    Put(booking, "Required CI Date", Moment(end.DatePart()));
    Put(booking, "Required CI Time", TimeText(end));
    Put(booking, "Required Deposit", 0);
    Put(booking, "Own Insurance", QStringLiteral("H"));
    for (const char* flag : {"Use_Client_INS", "Charge VAT", "PendingReCalc", "EXCESS_REIMBURSEMENT_REQUIRED",
                             "USE_GRACE_DAYS", "GRACE_MINUTES", "CResBooking"})
        Put(booking, flag, 0);
    Put(booking, "Required Rate", QStringLiteral("TRANSFER"));
    Put(booking, "BOOKED_BY", ABookingUser.toUpper());
    Put(booking, "BOOKED_ON", Moment(now));
    Put(booking, "RetailClient", -1);
    Put(booking, "VOR", -1);
    Put(booking, "Comments", QStringLiteral("Vehicle Transfer"));
    Put(booking, "Status", ATransferStatus);
    // Without a driver the field is not written at all, so it keeps whatever Append gave it.
    if (!ADriver.isEmpty())
        Put(booking, "DRIVER_NAME", ADriver);
    // Has to precede the Post, as the named columns refuse a null.
    NullNumbersToZero(booking);
    booking->Post();

    bookVehicle->Append();
    // Held in a variable because the availability row refers to this same key later.
    const QString bookVehicleKey = QuorvelApplication()->GetNextID(QStringLiteral("#"));
    Put(bookVehicle, "BKVeh", bookVehicleKey);
    // Links the row to the booking posted above, so the booking needs its number first.
    Put(bookVehicle, "BookingNo", Stored(booking, "Booking No"));
    Put(bookVehicle, "RegistrationNo", Stored(vehicle, "Registration No"));
    // The plate the vehicle shows, as on every booking row of it; the registration when it shows none.
    const QString shown = Stored(vehicle, "CURRENT_REG_NO").toString();
    Put(bookVehicle, "CURRENT_REG_NO",
        shown.trimmed().isEmpty() ? Stored(vehicle, "Registration No") : QVariant(shown));
    Put(bookVehicle, "SeqNo", 1);
    for (const char* same :
         {"PR Spare Wheel", "PR Tools", "PR Others", "PR Radio", "PR Condition", "PR Damage and Condition"})
        Put(bookVehicle, same, Stored(vehicle, same));
    // Fuel and mileage come from the stats, not from the vehicle row, which may lag behind and is
    // brought up to date further down.
    Put(bookVehicle, "PR Fuel Level", Stored(stats, "current_fuel_level"));
    Put(bookVehicle, "PR Current Mileage", Stored(stats, "Miles to Date"));
    Put(bookVehicle, "Status", ATransferStatus);
    // This column is optional: where the set lacks it the step is skipped, while a plain Put would
    // throw.
    if (bookVehicle->FindField(QStringLiteral("unallocated")))
        Put(bookVehicle, "unallocated", -1);
    // Dates, times and pick-up site are read back from the booking row, so the two records cannot
    // disagree about the period.
    Put(bookVehicle, "PUDate", Stored(booking, "Required CO Date"));
    Put(bookVehicle, "PUTime", Stored(booking, "Required CO Time"));
    Put(bookVehicle, "ReturnDate", Stored(booking, "Required CI Date"));
    Put(bookVehicle, "ReturnTime", Stored(booking, "Required CI Time"));
    Put(bookVehicle, "PUSite", Stored(booking, "OriginatingSite"));
    // The target site appears on this row only; the booking itself holds just the site of
    // departure.
    Put(bookVehicle, "ReturnSite", ATargetSite);
    Put(bookVehicle, "VOR", -1);
    Put(bookVehicle, "Lock Allocated Reg No", -1);
    // The check-in fields repeat the pre-rental ones: the transfer shows no difference.
    const std::pair<const char*, const char*> checkIn[] = {{"CI Spare Wheel", "PR Spare Wheel"},
                                                           {"CI Radio", "PR Radio"},
                                                           {"CI Tools", "PR Tools"},
                                                           {"CI Others", "PR Others"},
                                                           {"ci_fuel_level", "PR Fuel Level"},
                                                           {"CI Condition", "PR Condition"},
                                                           {"CI Damage and Condition", "PR Damage and Condition"},
                                                           {"CI Mileage", "PR Current Mileage"}};
    // Runs after the pre-rental fields are filled, since it copies within the row; placed earlier
    // it would copy empty values.
    for (const auto& [to, from] : checkIn)
        Put(bookVehicle, to, Stored(bookVehicle, from));
    // The current position is set to the planned return straight away, so the row already shows
    // the vehicle at the target site.
    Put(bookVehicle, "Current Date", Stored(bookVehicle, "ReturnDate"));
    Put(bookVehicle, "Current Time", Stored(bookVehicle, "ReturnTime"));
    Put(bookVehicle, "Current Site", Stored(bookVehicle, "ReturnSite"));
    NullNumbersToZero(bookVehicle);
    bookVehicle->Post();

    // Records from when the vehicle can be used at the target site. The status is compared trimmed
    // and in upper case, so " on hire " also leaves the row out.
    if (ATransferStatus.trimmed().toUpper() != QLatin1String("ON HIRE")) {
        availabilityObject->Append();
        availabilityObject->SetResourcePkey(AStockCode);
        availabilityObject->SetResourceRef(Stored(vehicle, "Registration No").toString());
        // The return moment is put together from the date and the "hh:nn" text, so its seconds are
        // gone: an end at 01:00:40 makes the vehicle available from 01:00.
        availabilityObject->SetStartDt(
            TDateTime(bookVehicle->FieldByName(QStringLiteral("ReturnDate"))->AsDateTime().DatePart().Value()
                      + StrToTime(Stored(bookVehicle, "ReturnTime").toString()).Value()));
        availabilityObject->SetResourceAvailabilityTypePkey(QStringLiteral("SITE"));
        availabilityObject->SetContext2(ATargetSite);
        // Key and type together point back to the booking vehicle row that caused this record.
        availabilityObject->SetAscociatedRecPkey(bookVehicleKey);
        availabilityObject->SetAscociatedRecType(QStringLiteral("BOOKVEHICLE"));
        availabilityObject->Post();
    }

    vehicle->Edit();
    const QVariant milesToDate = Stored(stats, "Miles to Date");
    // The mileage is only ever raised: 12000 becomes 12500 when the stats say 12500, but a higher
    // figure on the vehicle stays.
    if (vehicle->FieldByName(QStringLiteral("PR Current Mileage"))->AsInteger() < milesToDate.toInt())
        Put(vehicle, "PR Current Mileage", milesToDate);
    // Compared as text, so a Null and an empty level count as equal and cause no write.
    if (Stored(vehicle, "PR Fuel Level").toString() != Stored(stats, "current_fuel_level").toString())
        Put(vehicle, "PR Fuel Level", Stored(stats, "current_fuel_level"));
    // The base site is the vehicle's home and changes on request only; the current site below
    // changes with every transfer.
    if (AMoveBaseSite)
        Put(vehicle, "Base Site", ATargetSite);
    Put(vehicle, "Current Site", ATargetSite);
    vehicle->Post();

    // For a transfer entered as already checked in, the stats keep the status they had when
    // loaded.
    if (ATransferStatus.trimmed().toUpper() != QLatin1String("CHECKED IN")) {
        stats->Edit();
        Put(stats, "Status", ATransferStatus);
        stats->Post();
    }

    // All five sets go to the data layer in one call, including those left unchanged. An exception
    // earlier in the method means that this call is not reached.
    TResolveArray resolve;
    for (TDataSet* data : std::initializer_list<TDataSet*>{booking, bookVehicle, vehicle, stats, availability})
        QuorvelDataLayer()->AddToResolveArray(data, resolve);
    QuorvelDataLayer()->ResolveDatasetArray(resolve);

    // Comes after the resolve, so a transfer that fails there leaves the future bookings
    // untouched. The release resolves its own rows and may ask the user; declining does not undo
    // the transfer. The manager returns a plain new object, which the unique_ptr frees.
    std::unique_ptr<TDisassociateBooking> release(TDisassociateBookingManager::GetInstance()->NewDisassociateBooking());
    release->DisassociateFutureBookings(ARegistrationNo);
}

QString TVehicleTransferManager::RefusedStatusText(const QString& AStatus)
{
    // Receives the trimmed upper-case status, so the message shows "ON HIRE" however the stats
    // spell it.
    return QStringLiteral("You can not transfer a vehicle with a status of \"%1\".").arg(AStatus);
}

void RegisterVehicleTransferUnit(TRegistrationList& ARegistrations)
{
    // Registers a function instead of a pointer, so this code does not fetch the manager itself.
    // The cast to IVehicleTransfer yields the interface part of the object, which callers use
    // without knowing the manager class.
    ARegistrations.Add(TUIManagerRegistry::Register<IVehicleTransfer>(
        [] { return static_cast<IVehicleTransfer*>(TVehicleTransferManager::GetInstance()); }));
}
