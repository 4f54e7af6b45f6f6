/*
 * Replaces the vehicle on a running booking, either at once or as a plan for later. A Prepare
 * method loads the replaced row, its booking and the new row; the window then works on this
 * module, and ChangeoverAt checks the moment before PerformChangeover changes both rows and the
 * vehicles. The changed datasets are saved together in one resolve call, and a scope guard tidies
 * up after a refusal. TChangeoverService is the entry for the booking engine and uses a fresh
 * module for each call. Refusals are thrown as EChangeover.
 */
#include "Source/booking-screens/dChangeover.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uQuorvelAppClientApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uVISSettingsConfigGroup.h"
#include "Source/booking-screens/fNewVehicleChangeover.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookVehicle.h"
#include "Source/organisation/UdmPostcodes.h"
#include "Source/booking/uBooking.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/vehicles/UdmVehicle.h"
#include "memtable/FieldAccess.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/ScopeExit.h"

#include <cmath>

namespace {

// Lock reason written on a planned row, by which CheckOutNewVehicle later tells the changeover's
// own lock from one set for another reason.
const QString Changeover = QStringLiteral("CHANGEOVER");

void Put(TDataSet* ADataSet, const char* AField, const QVariant& AValue)
{
    ADataSet->FieldByName(QString::fromLatin1(AField))->SetValue(AValue);
}

// Statuses are read-only to the screens' own edits.
void PutStatus(TDataSet* ADataSet, const QString& AStatus)
{
    TQuorvelDataLayer::SetReadOnlyFieldValue(ADataSet, QStringLiteral("Status"), AStatus, false);
}

// Leaves a row that is already in edit or insert alone, so values put there earlier stay pending.
void EditRow(TDataSet* ADataSet)
{
    if (ADataSet->State() != dsEdit && ADataSet->State() != dsInsert)
        ADataSet->Edit();
}

void PostRow(TDataSet* ADataSet)
{
    if (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert)
        ADataSet->Post();
}

// Joins a row's separate date and time into one moment. The day part is taken from the date and
// the day fraction from the time text: a date of 45000.75 with the time 06:00 gives 45000.25. An
// empty time means midnight.
TDateTime RowMoment(TDataSet* ARow, const char* ADate, const char* ATime)
{
    const double day = std::floor(ARow->FieldByName(QString::fromLatin1(ADate))->AsDateTime().Value());
    const QString time = FieldText(ARow, ATime).trimmed();
    return TDateTime(day + (time.isEmpty() ? 0.0 : std::fmod(StrToTime(time).Value(), 1.0)));
}

// The copies a changeover makes: the delivery and collection details on request, the vehicle's
// check sheet always.
const char* const DeliveryAndCollectionFields[] = {"Delivery",
                                                   "Collection",
                                                   "Delivery Comments",
                                                   "Collection Comments",
                                                   "DELIVERY_ADDRESS_LINE_1",
                                                   "DELIVERY_ADDRESS_LINE_2",
                                                   "DELIVERY_ADDRESS_TOWN",
                                                   "DELIVERY_ADDRESS_COUNTY",
                                                   "DELIVERY_ADDRESS_POSTCODE",
                                                   "COLLECTION_ADDRESS_LINE_1",
                                                   "COLLECTION_ADDRESS_LINE_2",
                                                   "COLLECTION_ADDRESS_TOWN",
                                                   "COLLECTION_ADDRESS_COUNTY",
                                                   "COLLECTION_ADDRESS_POSTCODE"};
// Names as the booking row has them; VehicleField gives the vehicle's name where it differs.
const char* const CheckSheetFields[] = {
    "PR Current Mileage", "PR Fuel Level",           "PR Spare Wheel", "PR Tools",  "PR Others",
    "PR Radio",           "PR Damage and Condition", "PR Condition",   "PR Cleaned"};

// The vehicle record names some check-sheet values apart from the booking row.
QString VehicleField(const char* ARowField)
{
    const QString field = QString::fromLatin1(ARowField);
    if (field == u"PR Spare Wheel")
        return QStringLiteral("Spare Wheel");
    if (field == u"PR Tools")
        return QStringLiteral("Tools");
    if (field == u"PR Others")
        return QStringLiteral("Other");
    if (field == u"PR Radio")
        return QStringLiteral("Radio");
    return field;
}

} // namespace

TdmChangeover::TdmChangeover(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient),
      m_oldRow(TBookVehicleManager::GetInstance()->NewBookVehicle()),
      m_newRow(TBookVehicleManager::GetInstance()->NewBookVehicle()),
      m_booking(TBookingManager::GetInstance()->NewBooking())
{
    setObjectName(QStringLiteral("dmChangeover"));
    m_dataSync = QuorvelDataLayer()->CreateQuery(this, QString());
    m_dataSync->setObjectName(QStringLiteral("qDataSync"));
    // The condition is never true, so opening this fetches no rows and just gives the columns
    // needed to append a notification.
    m_dataSync->SetSQL(QStringLiteral("select * from DATA_SYNC where 1 = 2"));
    m_dataSync->SetTableName(QStringLiteral("DATA_SYNC"));
    m_dataSync->SetKeyFields(QStringLiteral("ID"));
    m_postcodes = new TDMPostcodes(this);
}

TdmChangeover::~TdmChangeover() = default;

// Made on first use and owned by this module. IsNewVehicleLoaded tests m_vehicle directly, so
// asking that question does not create one.
TdmVehicle* TdmChangeover::NewVehicle()
{
    if (!m_vehicle)
        m_vehicle = new TdmVehicle(this, false, kbmmwPlClient());
    return m_vehicle;
}

// Depends on m_oldRow, so a Prepare method must have run. PerformChangeover later overwrites the
// return fields of this row, which changes what OldReturn gives.
TDateTime TdmChangeover::OldPickup()
{
    return RowMoment(m_oldRow->GetDataset(), "PUDate", "PUTime");
}
TDateTime TdmChangeover::OldReturn()
{
    return RowMoment(m_oldRow->GetDataset(), "ReturnDate", "ReturnTime");
}

// Both kinds of changeover start here. The row comes first because it supplies the booking number,
// and a missing row stops the work before any booking is loaded.
void TdmChangeover::LoadRowAndBooking(const QString& AReplacedKey)
{
    m_oldRow->LoadById(AReplacedKey);
    if (m_oldRow->GetDataset()->IsEmpty())
        throw EChangeover(QStringLiteral("BookVehicle not found"));
    m_booking->LoadBooking(m_oldRow->GetBookingNo(), false);
}

// Builds the new row in memory; nothing is saved until PerformChangeover. It starts now at the
// current site and takes over the old row's planned return, as the hire itself does not change.
void TdmChangeover::PrepareNewChangeover(const QString& AReplacedKey, bool ACopyDeliveryAndCollection)
{
    LoadRowAndBooking(AReplacedKey);
    m_plannedMode = false;
    m_newRow->LoadEmptyBookVehicle(true);
    TDataSet* old = m_oldRow->GetDataset();
    TDataSet* row = m_newRow->GetDataset();
    const TDateTime now = Clock();
    m_newRow->Append();
    // The key is drawn before saving, so that the vehicle preparation, the notification and the
    // result can all refer to the row.
    Put(row, "BKVeh", GetNextID());
    Put(row, "BookingNo", m_booking->GetBookingNo());
    // Date and time are stored apart: a moment of 45000.75 gives the day 45000 and the text of
    // 18:00. RowMoment puts them together again.
    Put(row, "PUDate", QVariant::fromValue(TDateTime(std::floor(now.Value()))));
    Put(row, "PUTime", TimeToStr(TDateTime(std::fmod(now.Value(), 1.0))));
    Put(row, "PUSite", CurrentSiteID());
    for (const char* field : {"ReturnDate", "ReturnTime", "ReturnSite"})
        Put(row, field, old->FieldByName(QString::fromLatin1(field))->Value());
    if (ACopyDeliveryAndCollection)
        for (const char* field : DeliveryAndCollectionFields)
            Put(row, field, old->FieldByName(QString::fromLatin1(field))->Value());
    // Kept as entered, so that a refused changeover goes back to it.
    row->Post();
}

// Takes up a changeover planned earlier. The new row already exists and names its vehicle, so the
// vehicle's records are loaded here and the user need not enter a registration.
void TdmChangeover::PreparePlannedChangeover(const QString& AReplacedKey)
{
    LoadRowAndBooking(AReplacedKey);
    // Says that the new row came from a stored plan. This differs from the APlanned argument of
    // PerformChangeover, which asks for a plan to be stored instead of being carried out now.
    m_plannedMode = true;
    m_newRow->LoadNextPlannedVehicleChangeover(m_booking->GetBookingNo());
    if (m_newRow->GetDataset()->IsEmpty())
        throw EChangeover(QStringLiteral("This booking has no planned changeover"));
    NewVehicle()->GetVehicleRecs(m_newRow->GetRegistrationNo(), true);
}

// Clears the result first, so any other modal result leaves Done false and both keys empty. The
// two accepted results differ in whether the previous vehicle is also to be fully checked in.
void TdmChangeover::SetResult(int AModalResult, TChangeoverResult& AResult)
{
    AResult = {};
    AResult.Done = AModalResult == ResultCheckInPrevious || AModalResult == ResultChangedOver;
    if (!AResult.Done)
        return;
    AResult.FullyCheckInPrevious = AModalResult == ResultCheckInPrevious;
    AResult.BookVehicleId = FieldText(m_oldRow->GetDataset(), "BKVeh");
    AResult.NewBookVehicleId = FieldText(m_newRow->GetDataset(), "BKVeh");
}

void TdmChangeover::NewChangeover(const QString& AReplacedKey, bool ACopyDeliveryAndCollection,
                                  TChangeoverResult& AResult)
{
    PrepareNewChangeover(AReplacedKey, ACopyDeliveryAndCollection);
    TfrmNewVehicleChangeover window(this);
    SetResult(window.ShowChangeover(), AResult);
}

void TdmChangeover::DoPlannedChangeover(const QString& AReplacedKey, TChangeoverResult& AResult)
{
    PreparePlannedChangeover(AReplacedKey);
    TfrmNewVehicleChangeover window(this);
    SetResult(window.ShowChangeover(), AResult);
}

// Closes the previous vehicle before the search, so a failed one cannot leave the old choice in
// place. After the exception IsNewVehicleLoaded is false and PerformChangeover refuses to go on.
void TdmChangeover::LoadNewVehicle(const QString& ACurrentRegNo)
{
    TdmVehicle* vehicle = NewVehicle();
    vehicle->CloseVehicle();
    vehicle->LoadVehicleByCurrentRegNo(ACurrentRegNo.trimmed());
    if (!IsNewVehicleLoaded()) {
        vehicle->CloseVehicle();
        throw EChangeover(QStringLiteral("The vehicle %1 cannot be found").arg(ACurrentRegNo.trimmed()));
    }
}

void TdmChangeover::LookupDeliveryPostcode()
{
    TCSBOOKING::LookupRowAddress(m_newRow->GetDataset(), true, m_postcodes);
}
void TdmChangeover::LookupCollectionPostcode()
{
    TCSBOOKING::LookupRowAddress(m_newRow->GetDataset(), false, m_postcodes);
}

// Needs exactly one details record and at least one statistics record, because the changeover
// reads the former and writes the status to the latter.
bool TdmChangeover::IsNewVehicleLoaded()
{
    return m_vehicle && m_vehicle->qVehicleDets()->Active() && m_vehicle->qVehicleDets()->RecordCount() == 1
           && m_vehicle->qVehicleStats()->Active() && !m_vehicle->qVehicleStats()->IsEmpty();
}

void TdmChangeover::ChangeoverAt(bool APlanned, TDateTime AMoment)
{
    // An equal moment is refused too, as the replaced row would have no duration: with a pick-up
    // at 10:00, 10:00 fails and 10:01 passes.
    if (AMoment.Value() <= OldPickup().Value())
        throw EChangeover(QStringLiteral("The changeover cannot be before the current vehicle went on hire"));
    PerformChangeover(APlanned, AMoment);
}

// Does the part of a changeover that puts the new vehicle on hire. PerformChangeover must have
// filled the dates, registration, vor and Possible Extension of the new row, since they are read
// here. Both rows must be in edit. An exception from any check leaves the clean-up to the caller's
// guard.
void TdmChangeover::CheckOutNewVehicle(TDataSet* ANew, TDataSet* AOld)
{
    TdmVehicle* vehicle = NewVehicle();
    const QString registration = FieldText(ANew, "RegistrationNo");
    const QString bookingNo = m_booking->GetBookingNo();
    // A failed validation ends the changeover with the message it returned; a successful one
    // leaves its reference on the new row.
    if (m_booking->GetRivalInsurance() == 1) {
        QString message, reference;
        if (!TBookingUIManager::GetInstance()->ValidateRivalInsurance(bookingNo, registration, m_booking->GetClientNo(),
                                                                      true, m_booking->GetClientNotDriver(), message,
                                                                      reference))
            throw EChangeover(message);
        Put(ANew, "rival_ref", reference);
    }
    TBookingUIManager::GetInstance()->CheckConflictingBookings(
        bookingNo, registration, RowMoment(ANew, "PUDate", "PUTime"), RowMoment(ANew, "ReturnDate", "ReturnTime"),
        vehicle, false);
    if (TGlobalCC* cache = GlobalCC()) {
        const QString group = FieldText(vehicle->qVehicleDets(), "Group").trimmed();
        TkbmMemTable* groups = cache->mtGroup;
        // Uses the key of the group when the cache knows its name, and otherwise passes the name
        // itself.
        const bool known = groups && groups->Active() && groups->FindField(QStringLiteral("GROUP_PKEY"))
                           && groups->Locate(QStringLiteral("Group"), group);
        cache->CheckGroupQuestions(known ? groups->FieldByName(QStringLiteral("GROUP_PKEY"))->AsString() : group);
    }
    // The new row follows the one it replaces: SeqNo 2 is followed by 3. A row from a plan carries
    // -1 until this point.
    Put(ANew, "SeqNo", AOld->FieldByName(QStringLiteral("SeqNo"))->AsInteger() + 1);
    PutStatus(AOld, QStringLiteral("RETURNED"));
    PutStatus(ANew, QStringLiteral("ON HIRE"));
    // Releases just the lock that planning set. A lock with a different reason stays, along with
    // its reason.
    if (ANew->FieldByName(QStringLiteral("Lock Allocated Reg No"))->AsInteger() == -1
        && FieldText(ANew, "BOOKING_LOCK_REASON_ID") == Changeover) {
        Put(ANew, "Lock Allocated Reg No", 0);
        Put(ANew, "BOOKING_LOCK_REASON_ID", QString());
    }
    const int rival = m_booking->GetRivalInsurance();
    // Any non-zero insurance value counts here, while the validation above runs for 1 alone.
    const bool rivalFleet = rival != 0 && QuorvelConfigManager()->VISSettingsConfigGroup()->GetVISType() == 1;
    vehicle->CheckOutVehicle(registration, rivalFleet, true, ANew->FieldByName(QStringLiteral("vor"))->AsInteger(),
                             ANew->FieldByName(QStringLiteral("Possible Extension"))->AsInteger(),
                             FieldText(ANew, "ReturnSite"));
    // Set after CheckOutVehicle, so this is the status that goes to the resolve.
    TQuorvelDataLayer::SetReadOnlyFieldValue(vehicle->qVehicleStats(), QStringLiteral("Status"),
                                             QStringLiteral("ON HIRE"), true);
}

// Readies the vehicle for check-out at the moment of the changeover. Since that may reload the
// vehicle and the planned row, the user's unsaved entries are collected beforehand and put back
// afterwards.
void TdmChangeover::PrepareNewVehicle(TDateTime AMoment)
{
    TDataSet* row = m_newRow->GetDataset();
    TdmVehicle* vehicle = NewVehicle();
    // A transfer reads the vehicle again: the check sheet typed in the window stays.
    TDataSet* dets = vehicle->qVehicleDets();
    // Posted first so that the values collected below include the last edit.
    PostRow(dets);
    QList<QPair<QString, QVariant>> sheet;
    // Looks for the booking row's name first and then the vehicle's: without a field PR Tools,
    // Tools is taken. A value found under neither name is left out.
    for (const char* field : CheckSheetFields)
        if (TField* f = dets->FindField(QString::fromLatin1(field)) ? dets->FindField(QString::fromLatin1(field))
                                                                    : dets->FindField(VehicleField(field)))
            sheet << qMakePair(f->FieldName(), f->Value());
    // Runs when the method ends, including the early return and exceptions, so the check sheet
    // also survives a refused preparation.
    const auto keepSheet = ScopeExit([&] {
        TDataSet* now = vehicle->qVehicleDets();
        if (!now->Active() || now->IsEmpty())
            return;
        bool changed = false;
        for (const auto& [name, value] : sheet)
            changed = changed || now->FieldByName(name)->Value() != value;
        // With nothing changed, the record is not put into edit or posted again.
        if (!changed)
            return;
        EditRow(now);
        for (const auto& [name, value] : sheet)
            now->FieldByName(name)->SetValue(value);
        now->Post();
    });
    vehicle->PrepareVehicleForCheckOut(FieldText(vehicle->qVehicleDets(), "Registration No"), FieldText(row, "PUSite"),
                                       false, m_booking->GetBookingNo(), FieldText(row, "BKVeh"),
                                       RowMoment(row, "ReturnDate", "ReturnTime"), AMoment, false, false, false);
    if (!m_plannedMode)
        return;
    // A transfer of the vehicle to the pick-up site moves its waiting bookings too, this planned
    // row among them: it is read again, with the addresses typed in the window kept.
    PostRow(row);
    QList<QVariant> typed;
    for (const char* field : DeliveryAndCollectionFields)
        typed << row->FieldByName(QString::fromLatin1(field))->Value();
    const QString key = FieldText(row, "BKVeh");
    // The reload goes by booking number and not by key. The code below goes on using row, so the
    // reload must refill the same dataset object.
    m_newRow->LoadNextPlannedVehicleChangeover(m_booking->GetBookingNo());
    // A different key means that another planned row now comes first, and the typed addresses must
    // not end up on it.
    if (FieldText(row, "BKVeh") != key)
        throw EChangeover(QStringLiteral("The planned changeover has been changed by another user"));
    bool changed = false;
    for (int i = 0; i < typed.size(); ++i)
        changed = changed || row->FieldByName(QString::fromLatin1(DeliveryAndCollectionFields[i]))->Value() != typed[i];
    if (!changed)
        return;
    EditRow(row);
    for (int i = 0; i < typed.size(); ++i)
        Put(row, DeliveryAndCollectionFields[i], typed[i]);
    row->Post();
}

// Carries out the changeover, or stores it as a plan when APlanned is true. The order matters:
// prepare the vehicle, edit both rows, fill them, check out the new vehicle, return the old one,
// post, then resolve everything.
void TdmChangeover::PerformChangeover(bool APlanned, TDateTime AMoment)
{
    if (!IsNewVehicleLoaded())
        throw EChangeover(QStringLiteral("Please load a vehicle to continue"));
    // The vehicle's own check-out checks come before any row changes: they may move it.
    if (!APlanned)
        PrepareNewVehicle(AMoment);
    TDataSet* row = m_newRow->GetDataset();
    TDataSet* old = m_oldRow->GetDataset();
    TdmVehicle* vehicle = NewVehicle();
    // A refusal leaves the rows and the vehicle as they were before the attempt.
    auto undo = ScopeExit([&] {
        for (TDataSet* dataSet : {row, old})
            if (dataSet->State() == dsEdit || dataSet->State() == dsInsert)
                dataSet->Cancel();
        // The notification row is made again by the next attempt.
        m_dataSync->Close();
        vehicle->GetVehicleRecs(FieldText(vehicle->qVehicleDets(), "Registration No"), true);
    });
    EditRow(row);
    EditRow(old);
    // Filled before CheckOutNewVehicle, which looks for conflicting bookings over the period from
    // this moment to the return.
    Put(row, "PUDate", QVariant::fromValue(TDateTime(std::floor(AMoment.Value()))));
    Put(row, "PUTime", TimeToStr(TDateTime(std::fmod(AMoment.Value(), 1.0))));
    Put(row, "Possible Extension", old->FieldByName(QStringLiteral("Possible Extension"))->Value());
    Put(row, "vor", old->FieldByName(QStringLiteral("vor"))->Value());
    // Without the global cache there is no estimate, and the field keeps its value.
    if (TGlobalCC* cache = GlobalCC())
        Put(row, "Expected Mileage",
            cache->GetEstimatedMileage(m_booking->GetRequiredGroup(), AMoment,
                                       RowMoment(row, "ReturnDate", "ReturnTime")));
    // Ties the vehicle to the plan. CheckOutNewVehicle recognises this pair of values and clears
    // it when the plan is carried out.
    if (APlanned) {
        Put(row, "Lock Allocated Reg No", -1);
        Put(row, "BOOKING_LOCK_REASON_ID", Changeover);
    }
    // The replaced row ends at the moment the new one starts, which leaves neither a gap nor an
    // overlap. The values are copied from the new row, so its pick-up has to be set first.
    Put(old, "ReturnDate", row->FieldByName(QStringLiteral("PUDate"))->Value());
    Put(old, "ReturnTime", row->FieldByName(QStringLiteral("PUTime"))->Value());
    Put(old, "ReturnSite", row->FieldByName(QStringLiteral("ReturnSite"))->Value());
    TDataSet* dets = vehicle->qVehicleDets();
    Put(row, "RegistrationNo", FieldText(dets, "Registration No"));
    Put(row, "CURRENT_REG_NO", FieldText(dets, "CURRENT_REG_NO"));
    // Copies the vehicle's check sheet to the booking row, with the same two-name lookup as in
    // PrepareNewVehicle; a field the vehicle lacks is skipped.
    for (const char* field : CheckSheetFields)
        if (TField* source = dets->FindField(QString::fromLatin1(field)) ? dets->FindField(QString::fromLatin1(field))
                                                                         : dets->FindField(VehicleField(field)))
            Put(row, field, source->Value());
    if (APlanned) {
        PutStatus(row, QStringLiteral("BOOKING"));
        // Marks a row not yet part of the sequence; the real number is given when the vehicle is
        // checked out.
        Put(row, "SeqNo", -1);
    } else {
        CheckOutNewVehicle(row, old);
    }

    // Declared outside the branch because the resolve list holds bare pointers to its datasets,
    // which must live until ResolveDatasetArray has run.
    std::unique_ptr<TdmVehicle> oldVehicle;
    QList<TDataSet*> resolve = {old, row, dets, vehicle->qVehicleStats()};
    if (!APlanned) {
        // A module of its own, as m_vehicle holds the new vehicle and both sets of records are
        // saved together.
        oldVehicle = std::make_unique<TdmVehicle>(nullptr, false, kbmmwPlClient());
        const QString oldRegistration = FieldText(old, "RegistrationNo").trimmed();
        oldVehicle->ReturnVehicle(oldRegistration, FieldText(old, "ReturnSite"));
        TQuorvelDataLayer::SetReadOnlyFieldValue(oldVehicle->qVehicleStats(), QStringLiteral("Status"),
                                                 QStringLiteral("RETURNED"), true);
        resolve << oldVehicle->qVehicleDets() << oldVehicle->qVehicleStats();
        // Records a notification for a booking with a broker's ID but no supplier's ID. It is
        // resolved with the changeover, in the same call.
        if (!m_booking->GetFieldAsString(QStringLiteral("BROKER_BOOKING_ID")).trimmed().isEmpty()
            && m_booking->GetFieldAsString(QStringLiteral("SUPPLIER_ID")).trimmed().isEmpty()) {
            // Opened on first need, and again after a failed attempt, because the guard closes it.
            if (!m_dataSync->Active())
                QuorvelDataLayer()->OpenQuery(m_dataSync, {}, true, 0);
            m_dataSync->Append();
            Put(m_dataSync, "ID", GetNextID());
            Put(m_dataSync, "ENTITY_NAME", QStringLiteral("BROKER_BOOKING_CHANGEOVER"));
            Put(m_dataSync, "ENTITY_ID", FieldText(row, "BKVeh"));
            m_dataSync->Post();
            resolve << m_dataSync;
        }
    }
    // Both rows are posted before their changes are collected, so the resolve array gets the final
    // values.
    PostRow(row);
    PostRow(old);
    TResolveArray array;
    for (TDataSet* dataSet : resolve)
        QuorvelDataLayer()->AddChangedToResolveArray(dataSet, array, false);
    if (!QuorvelDataLayer()->ResolveDatasetArray(array))
        throw EChangeover(QStringLiteral("The changeover could not be saved"));
    // Reached after a successful save; without it the guard would close the notification query and
    // read the vehicle again.
    undo.Dismiss();
}

// Drops the planned row held in m_newRow and gives the replaced row back the return values the
// caller passes in. PreparePlannedChangeover must have loaded both rows.
void TdmChangeover::RemovePlannedRow(const QVariant& AReturnDate, const QVariant& AReturnTime,
                                     const QVariant& AReturnSite)
{
    TDataSet* row = m_newRow->GetDataset();
    TDataSet* old = m_oldRow->GetDataset();
    // Nothing to remove counts as done: the replaced row keeps its return values and no error is
    // raised.
    if (row->IsEmpty())
        return;
    row->Delete();
    EditRow(old);
    Put(old, "ReturnDate", AReturnDate);
    Put(old, "ReturnTime", AReturnTime);
    Put(old, "ReturnSite", AReturnSite);
    PostRow(old);
    TResolveArray array;
    // Saved in one call, so the deletion and the restored return share one outcome.
    for (TDataSet* dataSet : {old, row})
        QuorvelDataLayer()->AddChangedToResolveArray(dataSet, array, false);
    if (!QuorvelDataLayer()->ResolveDatasetArray(array))
        throw EChangeover(QStringLiteral("The planned changeover could not be removed"));
}

// ---------------------------------------------------------------- the engine's entry

TChangeoverService* TChangeoverService::GetInstance()
{
    // Created on the first call and kept until the program ends. It holds no changeover state in
    // the methods here, as each call builds its own module.
    static TChangeoverService instance;
    return &instance;
}

namespace {

// Translates the module's result into the engine's. After a cancelled window both keys are empty
// and the flags false.
IdmChangeover::TResult EngineResult(const TChangeoverResult& AResult)
{
    IdmChangeover::TResult result;
    result.ChangeoverMade = AResult.Done;
    // Needs a key as well as a finished changeover, so an empty NewRowKey is never reported as a
    // new row.
    result.NewRowMade = AResult.Done && !AResult.NewBookVehicleId.isEmpty();
    result.NewRowKey = AResult.NewBookVehicleId;
    result.FullyCheckInPrevious = AResult.FullyCheckInPrevious;
    result.ReplacedRowKey = AResult.BookVehicleId;
    return result;
}

} // namespace

// The module lives for this call, so its rows, booking and vehicle are gone when the result is
// returned; the result carries just keys and flags. An EChangeover passes through to the caller.
IdmChangeover::TResult TChangeoverService::NewVehicleChangeover(const QString& ABKVeh, bool ACopyCollection)
{
    TdmChangeover changeover;
    TChangeoverResult result;
    changeover.NewChangeover(ABKVeh, ACopyCollection, result);
    return EngineResult(result);
}

IdmChangeover::TResult TChangeoverService::PerformPlannedChangeover(const QString& ABKVeh)
{
    TdmChangeover changeover;
    TChangeoverResult result;
    changeover.DoPlannedChangeover(ABKVeh, result);
    return EngineResult(result);
}
