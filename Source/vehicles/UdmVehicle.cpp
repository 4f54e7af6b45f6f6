/*
 * Holds one vehicle at a time as two local datasets, its details and its statistics, and carries
 * it through entry, saving, check-out, return, defleeting and the warnings against a booking.
 * Loading fills both datasets, the operations read or edit them, and saving gathers their changes
 * with accompanying rows, a status and fleet history periods into one batch. Several operations
 * only post locally, so their caller has to save afterwards. Windows are requested by class name
 * from a factory, and most refusals in the check-out path are raised as exceptions that stop the
 * calling sequence.
 */
#include "UdmVehicle.h"

#include "IBookingManager.h"
#include "IVehicleCatalogue.h"
#include "ICSBooking.h"
#include "IVehicleLookupCore.h"
#include "IVehicleUIManager.h"
#include "IVehicleWindowFactory.h"
#include "uVehicle.h"
#include "uVehicleFleetHistory.h"
#include "uVehicleStats.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uWEXHttp.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uMemTableDefinition.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uResolveBatch.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/controls/uQuorvelMessage.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/StringList.h"
#include "contracts/VehicleServiceContract.h"

#include <QScopeGuard>

#include <cmath>
#include <memory>

using uWEXHttp::EQVCarryOutCheckOutOnMobile;
using uWEXHttp::EQVVehicleNotAvailableException;

namespace {

const QString VehicleSql = QStringLiteral("select * from \"Vehicle\" where \"Vehicle\".\"Registration No\" = :iRegNo");
const QString StatsSql = QStringLiteral("select * from \"Vehicle Stats\" where \"Registration No\" = :iRegNo");
// The date condition is only the coarse filter: it keeps a booking due back today whatever its
// time, and HasOutstandingBookings then compares the time as well.
const QString OutstandingSql = QStringLiteral(
    "select \"RegistrationNo\", \"ReturnDate\", \"ReturnTime\" from \"BookVehicle\" where \"RegistrationNo\" = :iRegNo "
    "and \"ReturnDate\" >= :iToday and \"Status\" <> 'ENQUIRY' and \"Status\" <> 'CHECKED IN'");
// The outer join keeps groups that have no matching category. With an inner join GetPredictedMiles
// would not find such a group and would predict 0 miles for it.
const QString GroupSql = QStringLiteral(
    "select g.\"Group\", g.\"Minimum Age\", g.\"Av Mileage per Day\", g.\"Av Mileage per Week\", g.\"Av Mileage per "
    "Weekend\", "
    "g.\"Category ID\", g.\"Deposit\", g.\"Default_Tar_Rate\", g.DESCRIPTION, g.ESTIMATED_DAILYCOST, g.GROUP_TYPE_ID, "
    "c.CATEGORY as VEH_CATEGORY_DESCRIPTION, c.CATEGORY_TYPE as VEHICLE_CATEGORY_TYPE_ID "
    "from \"Group\" g left outer join VEH_CATEGORY c on c.VEH_CATEGORY_PKEY = g.\"Category ID\"");

const QString OutstandingBookingsText = QStringLiteral(
    "A vehicle can not be defleeted if outstanding Bookings and/or \r\nRentals exist.To defleet this vehicle you must "
    "first \r\n"
    "reallocate existing booking(s) to other vehicles and process any \r\noutstanding rentals! Tip A list of all "
    "relevant "
    "bookings can be \r\nrequested via ''Bookings'' on the front screen.");

// The pre-rental check window closes with this result, which DoPreRentalCheck turns into an
// exception rather than a plain false.
constexpr TModalResult PreRentalOnMobile = 10001;

// The whole part of a date-time is its day, so 45000.75 gives 45000. Comparisons made through this
// ignore the time of day.
double Day(TDateTime AValue)
{
    return std::floor(AValue.Value());
}

// The day of the date plus the "hh:mm" time; with no readable time the booking counts until the day ends.
TDateTime ReturnMoment(TDateTime ADate, const QString& ATime)
{
    const double day = Day(ADate);
    const QStringList parts = ATime.trimmed().split(u':');
    bool hoursOk = false, minutesOk = false;
    // Exactly two parts are accepted. "14:30" gives (14 * 60 + 30) / 1440, about 0.604 of a day,
    // while "14:30:00", "25:00" and an empty text fall through to the cases below.
    const int hours = parts.size() == 2 ? parts[0].toInt(&hoursOk) : -1;
    const int minutes = parts.size() == 2 ? parts[1].toInt(&minutesOk) : -1;
    if (hoursOk && minutesOk && hours >= 0 && hours < 24 && minutes >= 0 && minutes < 60)
        return TDateTime(day + (hours * 60 + minutes) / 1440.0);
    // A date that already carries a time of its own is used as it stands.
    if (ADate.Value() > day)
        return ADate;
    // 1439 / 1440 of a day is 23:59, the last whole minute of the return day.
    return TDateTime(day + 1439.0 / 1440.0);
}

QString DateText(TDateTime AValue)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), AValue);
}

bool IsEditing(TDataSet* ADataSet)
{
    return ADataSet->State() == dsEdit || ADataSet->State() == dsInsert;
}

void PostIfEditing(TDataSet* ADataSet)
{
    if (IsEditing(ADataSet))
        ADataSet->Post();
}

// Two nulls are equal and a null differs from a value, so clearing a field, or putting 0 where
// there was null, counts as a change.
bool SameValue(const QVariant& a, const QVariant& b)
{
    const bool nullA = !a.isValid() || a.isNull(), nullB = !b.isValid() || b.isNull();
    if (nullA || nullB)
        return nullA == nullB;
    return a == b;
}

// Stored statuses may differ in case or carry blanks: "On Hire " becomes "ON HIRE". Whatever is
// compared with the result has to be in upper case.
QString StatusText(const QString& AValue)
{
    return AValue.trimmed().toUpper();
}

} // namespace

TdmVehicle::TdmVehicle(TComponent* AOwner, bool AAllowStatusUpdate, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient), m_allowStatusUpdate(AAllowStatusUpdate)
{
    m_vehicle = NewQuery(QStringLiteral("qVehicleDets"), VehicleSql, QStringLiteral("Vehicle"),
                         QStringLiteral("Vehicle Stock Code"));
    m_stats = NewQuery(QStringLiteral("qVehicleStats"), StatsSql, QStringLiteral("Vehicle Stats"),
                       QStringLiteral("Registration No"));
    // No table or key fields here, because these rows are only read.
    m_outstanding = NewQuery(QStringLiteral("qOutstandingBookings"), OutstandingSql, QString(), QString());
    m_group = NewQuery(QStringLiteral("qGroup"), GroupSql, QStringLiteral("Group"), QStringLiteral("Group"));
    if (kbmmwPlClient())
        BindToConnection();
    // LoadVehicle relies on these handlers: its Append calls supply no values, so a new row gets
    // its defaults here.
    m_vehicle->AfterInsert = [this](TDataSet*) { OnVehicleInserted(); };
    m_stats->AfterInsert = [this](TDataSet*) { OnStatsInserted(); };
    // The registration of a new vehicle is entered in the vehicle row, so the stats row can take
    // its key only when it is posted. SaveVehicleWith posts the vehicle first for this reason.
    m_stats->BeforePost = [this](TDataSet* ADataSet) {
        if (ADataSet->State() == dsInsert)
            ADataSet->FieldByName(QStringLiteral("Registration No"))
                ->SetValue(m_vehicle->FieldByName(QStringLiteral("Registration No"))->Value());
    };
    m_forSale = TVehicleManager::GetInstance()->NewVehicleForSale();
    m_services = new TQuorvelServiceHelper(this);
}

TdmVehicle::~TdmVehicle()
{
    // The fleet history query is created without an owner and the helper objects are held as plain
    // pointers, so they are released here. The last two are created on first use, and deleting a
    // null pointer does nothing.
    delete m_forSale;
    delete m_availability;
    delete m_fleetHistory;
}

TMWClientQuery* TdmVehicle::NewQuery(const QString& AName, const QString& ASql, const QString& ATable,
                                     const QString& AKeys)
{
    TMWClientQuery* query = QuorvelDataLayer()->CreateQuery(this, QString());
    query->setObjectName(AName);
    query->SetSQL(ASql);
    query->SetTableName(ATable);
    query->SetKeyFields(AKeys);
    return query;
}

// Has to run after the stats are opened, since it works on their fields; with closed stats it does
// nothing. The status lock binds the user's controls, while this class writes the status through
// SetReadOnlyFieldValue.
void TdmVehicle::PrepareFields()
{
    if (!m_stats->Active())
        return;
    if (TField* status = m_stats->FindField(QStringLiteral("Status")))
        status->SetReadOnly(!m_allowStatusUpdate);
    // A changed mileage is carried over to the pre-rental reading in the vehicle row. The check
    // inside allows for a vehicle dataset that is closed or was opened without that column.
    if (TField* miles = m_stats->FindField(QStringLiteral("Miles to Date")))
        miles->OnChange = [this](TField* ASender) {
            if (m_vehicle->Active() && m_vehicle->FindField(QStringLiteral("PR Current Mileage")))
                TQuorvelDataLayer::SetFieldValue(m_vehicle, QStringLiteral("PR Current Mileage"), ASender->Value(),
                                                 false);
        };
}

// --- loading

void TdmVehicle::LoadFromServer(const QString& ARegistrationNo)
{
    // Closing first drops the previous vehicle, so a failing call leaves no vehicle loaded instead
    // of an old one under a new request.
    CloseVehicle();
    namespace Data = VehicleServiceContract::GetVehicleData;
    // One call returns both datasets as a list, picked apart by the positions the service contract
    // defines.
    const QVariantList reply = m_services->Call(Data::Call, Data::Args(ARegistrationNo)).toList();
    QuorvelDataLayer()->LoadDatasetFromVariant(m_stats, At(reply, Data::Reply::Stats));
    QuorvelDataLayer()->LoadDatasetFromVariant(m_vehicle, At(reply, Data::Reply::Vehicle));
    PrepareFields();
}

// Reuses the loaded pair when it already belongs to this registration, which keeps local edits
// that are not saved yet. AForce, or a CloseVehicle beforehand, makes it read the server again and
// drops those edits.
void TdmVehicle::GetVehicleRecs(const QString& ARegistrationNo, bool AForce)
{
    if (ARegistrationNo.isEmpty())
        throw EAssertionFailed(QStringLiteral("GetVehicleRecs : pRegNo is empty"));
    // Both datasets must be open, filled and for the same registration; one alone is not enough,
    // because callers read from both. The stored value is trimmed, the parameter is not.
    if (!AForce && m_vehicle->Active() && m_stats->Active() && !m_vehicle->IsEmpty() && !m_stats->IsEmpty()
        && m_stats->FieldByName(QStringLiteral("Registration No"))->AsString().trimmed() == ARegistrationNo
        && m_vehicle->FieldByName(QStringLiteral("Registration No"))->AsString().trimmed() == ARegistrationNo)
        return;
    LoadFromServer(ARegistrationNo);
}

// Unlike GetVehicleRecs this reloads even when the same vehicle is already open. An empty
// registration starts a new vehicle instead: both datasets are left in insert state with their
// defaults set.
void TdmVehicle::LoadVehicle(const QString& ARegistrationNo)
{
    CloseVehicle();
    if (!ARegistrationNo.isEmpty()) {
        LoadFromServer(ARegistrationNo);
        return;
    }
    // Opened with an empty registration only to have open datasets to append to.
    QuorvelDataLayer()->OpenQuery(m_vehicle, {QString()}, true, 0);
    QuorvelDataLayer()->OpenQuery(m_stats, {QString()}, true, 0);
    PrepareFields();
    // The vehicle row goes first: OnStatsInserted raises when the vehicle dataset is not active.
    m_vehicle->Append();
    m_stats->Append();
}

// Finds a vehicle by the registration it carries now, which can differ from the "Registration No"
// that links vehicle and stats. The stats are then opened through the key of the row found.
void TdmVehicle::LoadVehicleByCurrentRegNo(const QString& ACurrentRegNo)
{
    if (m_vehicle->Active() && m_vehicle->FieldByName(QStringLiteral("CURRENT_REG_NO"))->AsString() == ACurrentRegNo)
        return;
    m_vehicle->Close();
    m_vehicle->SetSQL(QuorvelDataLayer()->GetQueryText(QStringLiteral("TVehicle.LoadVehicleByCurrentRegNo")));
    QuorvelDataLayer()->OpenQuery(m_vehicle, {ACurrentRegNo}, true, 0);
    // The module's own text again for the next load by registration.
    m_vehicle->SetSQL(VehicleSql);
    // The stats are opened only for a single match; with no row or several there is no one vehicle
    // they could belong to.
    if (m_vehicle->RecordCount() == 1) {
        m_stats->Close();
        QuorvelDataLayer()->OpenQuery(m_stats, {m_vehicle->FieldByName(QStringLiteral("Registration No"))->Value()},
                                      true, 0);
        PrepareFields();
    }
}

void TdmVehicle::CloseVehicle()
{
    m_stats->Close();
    m_vehicle->Close();
}

// Asks the server directly, so the vehicle loaded here stays as it is.
bool TdmVehicle::DoesVehicleExist(const QString& ARegistrationNo)
{
    return m_services
        ->Call(VehicleServiceContract::DoesVehicleExist::Call,
               VehicleServiceContract::DoesVehicleExist::Args(ARegistrationNo))
        .toBool();
}

// An empty result means that no vehicle is open, or that a new one has no registration yet.
// EditVehicle uses the second case to recognise a new vehicle.
QString TdmVehicle::GetRegistrationNo()
{
    return m_vehicle->Active() ? m_vehicle->FieldByName(QStringLiteral("Registration No"))->AsString() : QString();
}

QString TdmVehicle::GetCurrentRegNo()
{
    return m_vehicle->Active() ? m_vehicle->FieldByName(QStringLiteral("CURRENT_REG_NO"))->AsString() : QString();
}

QString TdmVehicle::GetGroup()
{
    return m_vehicle->Active() ? m_vehicle->FieldByName(QStringLiteral("Group"))->AsString() : QString();
}

QString TdmVehicle::GetVehicleStockCode()
{
    return m_vehicle->Active() ? m_vehicle->FieldByName(QStringLiteral("Vehicle Stock Code"))->AsString() : QString();
}

// Raises on closed stats instead of returning an empty text, which callers testing for "not
// OFF_FLEET" would otherwise take for a vehicle on the fleet.
QString TdmVehicle::Status()
{
    if (!m_stats->Active())
        throw EAssertionFailed(QStringLiteral("qVehicleStats not active"));
    return StatusText(m_stats->FieldByName(QStringLiteral("Status"))->AsString());
}

bool TdmVehicle::IsOnHire()
{
    return Status() == QLatin1String("ON HIRE");
}

bool TdmVehicle::IsOffFleet()
{
    return Status() == QLatin1String("OFF_FLEET");
}

QString TdmVehicle::SiteID()
{
    return QuorvelApplication()->GetCurrentSiteID();
}

// --- new vehicle: the insert defaults

void TdmVehicle::OnVehicleInserted()
{
    // Runs for each appended vehicle row. The stock code is given at once because the row is keyed
    // by it and the fleet history periods refer to it.
    NullToZeroInts(m_vehicle);
    m_vehicle->FieldByName(QStringLiteral("Vehicle Stock Code"))->SetAsString(GetNextID());
    // Only the day is kept; SaveVehicleWith adds the hour at which the first periods start.
    m_vehicle->FieldByName(QStringLiteral("Entry Date"))->SetAsDateTime(Clock().DatePart());
    m_vehicle->FieldByName(QStringLiteral("Current Site"))->SetAsString(SiteID());
}

void TdmVehicle::OnStatsInserted()
{
    // The stats row takes its registration from the vehicle row on posting, so it cannot begin
    // without an open vehicle dataset.
    if (!m_vehicle->Active())
        throw EAssertionFailed(QStringLiteral("Vehicle Details is not active"));
    NullToZeroInts(m_stats);
    m_stats->FieldByName(QStringLiteral("Possible Extension"))->SetAsInteger(0);
    m_stats->FieldByName(QStringLiteral("VOR"))->SetAsInteger(0);
    // PrepareFields may already have made the status read-only, so a plain assignment would not do
    // here.
    TQuorvelDataLayer::SetReadOnlyFieldValue(m_stats, QStringLiteral("Status"), QStringLiteral("AVAILABLE"), false);
    m_stats->FieldByName(QStringLiteral("Starting Miles"))->SetAsInteger(0);
    m_stats->FieldByName(QStringLiteral("Miles to Date"))->SetAsInteger(0);
}

// --- saving

void TdmVehicle::SetRequiredFields(int AMode)
{
    // Mode 0 lifts the requirement from all fields, mode 1 sets it on the six named ones, and
    // other modes change nothing. Mode 1 does not clear earlier requirements, so EditVehicle
    // resets with mode 0 when it ends.
    if (!m_vehicle->Active())
        return;
    if (AMode == 0) {
        for (int i = 0; i < m_vehicle->Fields().Count(); ++i)
            m_vehicle->Fields()[i]->SetRequired(false);
    } else if (AMode == 1) {
        for (const char* name : {"Registration No", "Current Site", "Make", "Group", "Exit Date", "Exit Mileage"})
            TQuorvelDataLayer::SetFieldRequired(m_vehicle, QString::fromLatin1(name), true);
    }
}

// The plain save: no status of its own and no fleet history beyond the first periods of a new
// vehicle.
bool TdmVehicle::SaveVehicle(bool AIsNew, const QList<TDataSet*>& AWithVehicle)
{
    return SaveVehicleWith(AIsNew, AWithVehicle, QString(), {});
}

// Collects the changes in one batch and resolves it once, so the vehicle, stats, extra rows,
// status and history periods are sent together. An empty AStatus leaves the status alone, and an
// empty AFleetHistory adds no periods. Returns false when there was nothing to write; a failure is
// raised.
bool TdmVehicle::SaveVehicleWith(bool AIsNew, const QList<TDataSet*>& AWithVehicle, const QString& AStatus,
                                 const std::function<void(TQuorvelVehicleAvailability*)>& AFleetHistory)
{
    TResolveBatch batch;
    bool inserting = false;
    if (m_vehicle->Active()) {
        PostIfEditing(m_vehicle);
        // The first periods go with the row that enters the vehicle, once.
        inserting = AIsNew && !m_vehicle->IsEmpty() && m_vehicle->UpdateStatus() == usInserted;
        // A new vehicle starts with its current registration equal to its first one. This comes
        // before the HasChanges test so that the copy is part of the same write.
        if (AIsNew && !m_vehicle->IsEmpty())
            TQuorvelDataLayer::SetFieldValue(m_vehicle, QStringLiteral("CURRENT_REG_NO"),
                                             m_vehicle->FieldByName(QStringLiteral("Registration No"))->Value(), true);
        // A new revision is itself a change, so it is given only to a row that already has one.
        // Without the test each save would rewrite the vehicle.
        if (m_vehicle->HasChanges()) {
            QString revision;
            TQuorvelBusinessObject::GeneratePkey(revision);
            m_vehicle->Edit();
            m_vehicle->FieldByName(QStringLiteral("REVISION"))->SetAsString(revision);
            m_vehicle->Post();
            batch.AddChanged(m_vehicle);
        }
    }
    // Posting a new stats row copies the registration from the vehicle, which is why the vehicle
    // was posted above.
    if (m_stats->Active()) {
        PostIfEditing(m_stats);
        // Without AllowStatusUpdate a changed status is left out of the write.
        if (!m_allowStatusUpdate && !m_stats->IsEmpty() && m_stats->UpdateStatus() == usModified) {
            TField* status = m_stats->FieldByName(QStringLiteral("Status"));
            if (!SameValue(status->Value(), status->OldValue()))
                TQuorvelDataLayer::SetReadOnlyFieldValue(m_stats, QStringLiteral("Status"), status->OldValue(), true);
        }
        batch.AddChanged(m_stats);
    }
    // The member is tested directly, because GetVehicleAvailability would create the object just
    // to find it unmodified.
    if (m_availability && m_availability->IsActive() && m_availability->IsModified())
        batch.AddChanged(m_availability->GetDataset());
    for (TDataSet* rows : AWithVehicle)
        batch.AddChanged(rows);
    // The sales state the vehicle details window put into the for-sale object.
    if (m_forSale->IsActive())
        batch.AddChanged(m_forSale->GetDataset());
    // The status travels as its own entry in the batch, apart from the stats row; AcceptStatus
    // brings the local row into line after the save.
    if (!AStatus.isEmpty())
        TVehicleStatsManager::GetInstance()->AddStatusToSave(batch, GetRegistrationNo(), AStatus);
    if (inserting || AFleetHistory) {
        // While the batch is set on the availability object, the periods opened or ended through
        // it join this save.
        TQuorvelVehicleAvailability* availability = GetVehicleAvailability();
        availability->SetBatch(&batch);
        // The batch is a local variable, so the pointer has to be taken back on leaving this
        // block, also when a period call raises.
        const auto unset = qScopeGuard([availability] { availability->SetBatch(nullptr); });
        if (inserting) {
            const QString stockCode = GetVehicleStockCode();
            const QString registration = GetRegistrationNo();
            // The first periods start at 08:00 on the entry day: day 45000 gives 45000 + 8 / 24,
            // about 45000.333.
            const TDateTime start(Day(m_vehicle->FieldByName(QStringLiteral("Entry Date"))->AsDateTime()) + 8.0 / 24.0);
            // The fleet period, the site period and the note of the first registration share one
            // start, so the history begins without a gap between them.
            availability->StartFleetPeriod(stockCode, registration, start);
            availability->StartSitePeriod(stockCode, registration, start, SiteID());
            availability->CreatePeriod(QStringLiteral("CHANGE_CURRENT_REG_NO"), stockCode, start,
                                       QStringLiteral("Initial Reg No : ") + GetCurrentRegNo() + QStringLiteral(". "),
                                       QString());
        }
        if (AFleetHistory)
            AFleetHistory(availability);
    }
    if (batch.IsEmpty())
        return false;
    // If this raises, the lines below do not run: the local changes stay pending and can be saved
    // again.
    batch.Resolve();
    // The local rows now match what was written, so their changes stop counting as pending.
    // AcceptStatus relies on this, since it treats differing old and new values as unsaved edits.
    m_vehicle->CheckPoint();
    m_stats->CheckPoint();
    if (!AStatus.isEmpty())
        AcceptStatus(AStatus);
    return true;
}

// The caller owns the returned window. The factory receives this module, so the window works on
// the datasets loaded here; a class it cannot supply is raised as an error rather than returned as
// null.
TForm* TdmVehicle::CreateWindow(const QString& AClassName, const QVariantMap& AArgs)
{
    IVehicleWindowFactory* factory = TUIManagerRegistry::Require<IVehicleWindowFactory>();
    TForm* form = factory->CreateVehicleWindow(AClassName, this, AArgs);
    if (!form)
        throw EQuorvelUIManager(QStringLiteral("%1 is not available yet").arg(AClassName));
    return form;
}

// The window is destroyed on return, so its result and what it left in the datasets are all a
// caller can use.
TModalResult TdmVehicle::ShowWindow(const QString& AClassName, const QVariantMap& AArgs)
{
    std::unique_ptr<TForm> form(CreateWindow(AClassName, AArgs));
    return DialogPresenter().ShowModalForm(*form);
}

// Loads the vehicle, shows the details window and saves on OK; an empty registration enters a new
// vehicle. True means the user confirmed, even if nothing had changed, and a failing save is
// raised.
bool TdmVehicle::EditVehicle(const QString& ARegistrationNo, int AAccessMode, int ARequiredMode)
{
    LoadVehicle(ARegistrationNo);
    // The requirements sit on fields that outlive the window. The guard lifts them on OK, on
    // cancel and on an exception, and it runs after the window is destroyed because the window is
    // declared later.
    const auto clearRequired = qScopeGuard([this] { SetRequiredFields(0); });
    SetRequiredFields(ARequiredMode);
    // Taken before the window opens, because the user then types the registration and the vehicle
    // would no longer look new.
    const bool isNew = GetRegistrationNo().isEmpty();
    // The window lives until the save, which takes its own rows with the vehicle.
    std::unique_ptr<TForm> form(
        CreateWindow(QStringLiteral("TfrmVehicleDetails"),
                     {{QStringLiteral("NewVehicle"), isNew}, {QStringLiteral("AccessMode"), AAccessMode}}));
    if (DialogPresenter().ShowModalForm(*form) == mrOk) {
        // A window that does not offer this interface simply contributes no rows.
        auto* rows = dynamic_cast<IVehicleRowsWithVehicle*>(form.get());
        SaveVehicle(isNew, rows ? rows->RowsToSaveWithVehicle() : QList<TDataSet*>());
        return true;
    }
    // Cancel gives up only the edit or insert in progress; a row the window has already posted is
    // not undone here.
    if (IsEditing(m_vehicle))
        m_vehicle->Cancel();
    if (m_stats->Active() && IsEditing(m_stats))
        m_stats->Cancel();
    return false;
}

void TdmVehicle::NewVehicle(bool AWithNewVehicleWindow)
{
    if (AWithNewVehicleWindow)
        AddNewVehicle();
    else
        EditVehicle(QString(), 0, 1);
}

// Starts with a blank vehicle on each pass and repeats only on result 204. Result 203 opens the
// full details of the vehicle just entered and then leaves the loop.
void TdmVehicle::AddNewVehicle()
{
    for (;;) {
        LoadVehicle(QString());
        SetRequiredFields(1);
        const TModalResult result = ShowWindow(QStringLiteral("TfrmNewVehicle"), {});
        // EditVehicle loads by registration from the server, so the entry window must have saved
        // the vehicle before it returns 203.
        if (result == 203)
            EditVehicle(GetRegistrationNo(), 0, 1);
        if (result != 204)
            return;
    }
}

namespace {

// The window's own controls: a frame's controls are the frame's, which checks them itself.
bool InFrame(const QWidget* AControl, const QWidget* AWindow)
{
    // Climbs from the control to the window and stops at the first parent whose class name starts
    // with "Tframe". The window itself is not tested, so its own class name does not matter.
    for (const QWidget* w = AControl->parentWidget(); w && w != AWindow; w = w->parentWidget())
        if (QByteArray(w->metaObject()->className()).startsWith("Tframe"))
            return true;
    return false;
}

} // namespace

// A yellow control is a mandatory one, so the colour is what decides here. The check stops at the
// first empty control, which gives the user one message rather than one for each gap.
bool TdmVehicle::CheckMandatoryFields(QWidget* AEntryWindow)
{
    for (QWidget* control : AEntryWindow->findChildren<QWidget*>()) {
        if (GetControlColor(control) != clYellow || InFrame(control, AEntryWindow))
            continue;
        bool filled = true;
        // A date below 1 has no day part and counts as empty, so 0 and a bare time such as 0.5
        // both fail. A yellow control of a type not listed here counts as filled.
        if (auto* date = dynamic_cast<TDBDateTimeEdit*>(control))
            filled = date->Value().Value() >= 1;
        else if (auto* edit = dynamic_cast<TDBEdit*>(control))
            filled = !edit->text().isEmpty();
        else if (auto* lookup = dynamic_cast<TDBLookupComboBox*>(control))
            filled = !lookup->currentText().isEmpty();
        if (!filled) {
            ShowMessage(QStringLiteral("Please Check Mandatory Fields"));
            return false;
        }
    }
    return true;
}

// --- status operations

void TdmVehicle::AcceptStatus(const QString& AStatus)
{
    // Brings the local stats row into line with a status the server already holds. Called after
    // the server write, so that the status does not come up as a change in the next save.
    if (!m_stats->Active() || m_stats->IsEmpty())
        return;
    PostIfEditing(m_stats);
    // A row not yet stored has no old values to set right; the status simply goes in with the
    // insert.
    if (m_stats->UpdateStatus() == usInserted) {
        TQuorvelDataLayer::SetReadOnlyFieldValue(m_stats, QStringLiteral("Status"), AStatus, true);
        return;
    }
    // The row's pending edits are set aside, the status is taken as stored, and the edits
    // come back on top, so that the next save compares with what the server holds.
    QList<QPair<TField*, QVariant>> pending;
    // With the mileage edited from 12000 to 12500, the field is remembered with 12500, goes back
    // to 12000 before the CheckPoint, and is set to 12500 again afterwards. It therefore still
    // counts as changed.
    for (int i = 0; i < m_stats->Fields().Count(); ++i) {
        TField* field = m_stats->Fields()[i];
        if (field->IsStored() && !SameValue(field->Value(), field->OldValue()))
            pending.append({field, field->Value()});
    }
    // CheckPoint works on the whole dataset, so with further rows it would also mark their unsaved
    // edits as stored. In that case only the status is set.
    const bool otherRows = m_stats->RecordCount() > 1;
    if (!otherRows) {
        for (const auto& [field, value] : pending)
            TQuorvelDataLayer::SetReadOnlyFieldValue(m_stats, field->FieldName(), field->OldValue(), false);
        TQuorvelDataLayer::SetReadOnlyFieldValue(m_stats, QStringLiteral("Status"), AStatus, false);
        PostIfEditing(m_stats);
        m_stats->CheckPoint();
        // The status is left out, because putting back a pending one would overwrite the status
        // just accepted.
        for (const auto& [field, value] : pending)
            if (field->FieldName().compare(QLatin1String("Status"), Qt::CaseInsensitive) != 0)
                TQuorvelDataLayer::SetReadOnlyFieldValue(m_stats, field->FieldName(), value, false);
        PostIfEditing(m_stats);
    } else {
        TQuorvelDataLayer::SetReadOnlyFieldValue(m_stats, QStringLiteral("Status"), AStatus, true);
    }
}

// The server comes first: if it refuses, the exception leaves the local row with its old status.
void TdmVehicle::SetStatusOnServer(const QString& AStatus)
{
    TVehicleStatsManager::GetInstance()->SetVehicleStatus(GetRegistrationNo(), AStatus);
    AcceptStatus(AStatus);
}

// Three gates before the status is written: an on-hire vehicle needs the user's consent, an
// off-fleet one is refused, and so is one at another site. The write goes straight to the server
// without SaveVehicle.
void TdmVehicle::ResetToAvailable()
{
    if (IsOnHire()
        && TQuorvelMessage::MessageDlg(
               QStringLiteral("This Vehicle is currently marked as On Hire, are you sure you want to change "
                              "it's Status to Availalble"),
               mtWarning, mbYesNo)
               != mrYes)
        return;
    // Coming back to the fleet also clears the exit values and opens new periods, which a bare
    // status change would not do.
    if (Status() == QLatin1String("OFF_FLEET")) {
        ShowMessage(QStringLiteral("Please refleet the vehicle first"));
        return;
    }
    if (m_vehicle->FieldByName(QStringLiteral("Current Site"))->AsString() != SiteID()) {
        ShowMessage(QStringLiteral("This function can only be used if the vehicle is at this site"));
        return;
    }
    SetStatusOnServer(QStringLiteral("AVAILABLE"));
}

// The current status decides the direction: OFF_FLEET is refleeted, any other is defleeted. The
// refusals come before the first edit, so a declined or refused request leaves the datasets as
// they were.
void TdmVehicle::DefleetRefleetVehicle()
{
    const QString status = Status();
    const QString stockCode = GetVehicleStockCode();
    const QString registration = GetRegistrationNo();
    if (status != QLatin1String("OFF_FLEET")) {
        if (status == QLatin1String("ON HIRE") || status == QLatin1String("CHECKING OUT")) {
            ShowMessage(QStringLiteral("Cannot defleet an on hire vehicle"));
            return;
        }
        // Flags are stored here as -1 for yes and 0 for no, as SetPossibleExtension also writes
        // them.
        if (m_vehicle->FieldByName(QStringLiteral("TRACKER_FITTED"))->AsInteger() == -1) {
            TQuorvelMessage::ShowError(
                QStringLiteral("This Vehicle has a tracker fitted.  The tracker must be removed before the "
                               "vehicle can be defleeted."));
            return;
        }
        if (TQuorvelMessage::MessageDlg(QStringLiteral("Are you sure you want to defleet this vehicle"), mtConfirmation,
                                        mbOKCancel)
            != mrOk)
            return;
        if (HasOutstandingBookings(registration)) {
            TQuorvelMessage::MessageDlg(OutstandingBookingsText, mtWarning, {mbOK});
            return;
        }
        // The exit takes the present moment and the mileage in the stats. Both are posted first so
        // that the save below finds a changed vehicle row.
        EditDataset(m_vehicle);
        m_vehicle->FieldByName(QStringLiteral("Actual Exit Date"))->SetAsDateTime(Clock());
        m_vehicle->FieldByName(QStringLiteral("Actual Exit Mileage"))
            ->SetValue(m_stats->FieldByName(QStringLiteral("Miles to Date"))->Value());
        m_vehicle->Post();
        // The exit, the status and the end of every open period: one transaction.
        SaveVehicleWith(false, {}, QStringLiteral("OFF_FLEET"),
                        [&](TQuorvelVehicleAvailability* AAvailability) { AAvailability->EndAllPeriods(stockCode); });
        return;
    }
    if (TQuorvelMessage::MessageDlg(QStringLiteral("Are you sure you want to refleet this vehicle"), mtConfirmation,
                                    mbOKCancel)
        != mrOk)
        return;
    // The actual exit values belong to the period off the fleet, so they are emptied, not
    // overwritten. The proposed exit date and mileage stay.
    EditDataset(m_vehicle);
    m_vehicle->FieldByName(QStringLiteral("Actual Exit Date"))->Clear();
    m_vehicle->FieldByName(QStringLiteral("Actual Exit Mileage"))->Clear();
    m_vehicle->Post();
    // Read once, so that the fleet period and the site period start at exactly the same moment.
    const TDateTime now = Clock();
    SaveVehicleWith(false, {}, QStringLiteral("AVAILABLE"), [&](TQuorvelVehicleAvailability* AAvailability) {
        AAvailability->StartFleetPeriod(stockCode, registration, now);
        AAvailability->StartSitePeriod(stockCode, registration, now, SiteID());
    });
}

// Ends the rival period when the vehicle is in one and otherwise starts one. The two directions
// have different obstacles: a current hire for leaving, being off the fleet for joining.
void TdmVehicle::ToggleRivalFleet()
{
    const QString stockCode = GetVehicleStockCode();
    const QString registration = GetRegistrationNo();
    TQuorvelVehicleAvailability* availability = GetVehicleAvailability();
    if (availability->IsInRivalFleet(stockCode)) {
        // Only an empty result lets the vehicle leave; one row is enough to keep it in the rival
        // fleet.
        std::unique_ptr<TMWClientQuery> onHire(
            QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("UdmVehicle.vehicle_on_hire_rival")));
        QuorvelDataLayer()->OpenQuery(onHire.get(), {registration}, true, 0);
        if (onHire->IsEmpty())
            availability->EndRivalPeriod(stockCode);
        else
            TQuorvelMessage::MessageDlg(
                QStringLiteral("There is an on hire booking with Rival Insurance.  This vehicle cannot be "
                               "removed from the rival fleet."),
                mtError, {mbOK});
        return;
    }
    if (Status() != QLatin1String("OFF_FLEET"))
        availability->StartRivalPeriod(stockCode, registration);
    else
        TQuorvelMessage::MessageDlg(QStringLiteral("This vehicle must be refleeted first"), mtWarning, {mbOK});
}

// Changes the loaded rows only; the server learns of it when the caller saves. The flag is stored
// as -1 or 0.
void TdmVehicle::SetPossibleExtension(const QString& ARegistrationNo, bool AFlag)
{
    GetVehicleRecs(ARegistrationNo);
    EditDataset(m_stats);
    m_stats->FieldByName(QStringLiteral("Possible Extension"))->SetAsInteger(AFlag ? -1 : 0);
    m_stats->Post();
    // Stamping the vehicle row makes it count as changed, so the next save also gives it a new
    // revision although the flag itself is in the stats.
    EditDataset(m_vehicle);
    m_vehicle->FieldByName(QStringLiteral("UPDATEDAT"))->SetAsDateTime(Clock());
    m_vehicle->Post();
}

// Posts the new site locally and leaves the save to the caller.
void TdmVehicle::MoveVehicleToSite(const QString& ARegistrationNo, const QString& ASite)
{
    // Closing makes GetVehicleRecs read the server again, so the site is changed on the present
    // row and not on an older copy.
    CloseVehicle();
    GetVehicleRecs(ARegistrationNo);
    EditDataset(m_vehicle);
    m_vehicle->FieldByName(QStringLiteral("Current Site"))->SetAsString(ASite.trimmed());
    m_vehicle->Post();
}

// The groups are read once and then kept open, so later predictions need no further query.
void TdmVehicle::OpenGroups()
{
    if (!m_group->Active())
        QuorvelDataLayer()->OpenQuery(m_group, {}, true, 0);
}

// Copies the user's choice into the vehicle row. False means that nothing was chosen, and the
// vehicle is then untouched.
bool TdmVehicle::SelectMakeModel()
{
    QVariantMap chosen;
    if (!TUIManagerRegistry::Require<IMakeModelSelection>()->SelectMakeModel(chosen))
        return false;
    // Each pair names the vehicle field first and the key in the chosen values second.
    const std::pair<const char*, const char*> copies[] = {{"MAKE_MODEL_PKEY", "MakeModel No"},
                                                          {"Make", "Make"},
                                                          {"MODEL_OFFICIAL_NAME", "Model"},
                                                          {"Fuel Type", "FUEL_TYPE"}};
    for (const auto& [field, from] : copies)
        TQuorvelDataLayer::SetFieldValue(m_vehicle, QString::fromLatin1(field), chosen.value(QString::fromLatin1(from)),
                                         false);
    // When the choice has no official name, the copy above leaves the model empty and the plain
    // model name is used instead.
    if (m_vehicle->FieldByName(QStringLiteral("Model"))->AsString().isEmpty())
        TQuorvelDataLayer::SetFieldValue(m_vehicle, QStringLiteral("Model"), chosen.value(QStringLiteral("Model")),
                                         false);
    return true;
}

// Needs a registration in the vehicle row, which the lookup service receives as a whole dataset.
// Errors do not raise: they come back as lines such as "120 : text", and an empty message means
// there were none.
void TdmVehicle::LookupVehicleDetails(QString& AMessage, bool& ARetry)
{
    if (GetRegistrationNo().isEmpty())
        throw uWEXHttp::EQVException(QStringLiteral("Please enter a registration no."));
    ARetry = false;
    AMessage.clear();
    const QList<QPair<int, QString>> errors =
        TUIManagerRegistry::Require<IVehicleLookupCore>()->LookupVehicles(m_vehicle, true);
    QStringList lines;
    for (const auto& [code, message] : errors) {
        lines.append(QString::number(code) + QStringLiteral(" : ") + message);
        // One error with either code is enough to offer a retry, whatever the others are.
        ARetry = ARetry || code == 1000 || code == 120;
    }
    AMessage = lines.join(QStringLiteral("\r\n"));
    // The required fields are set again once the lookup has worked on the dataset.
    SetRequiredFields(1);
    if (TGlobalCC* cache = GlobalCC())
        cache->RefreshMakeAndModel();
}

// --- check-out, return and check-in

void TdmVehicle::EnsureLoaded(const QString& ARegistrationNo)
{
    // Spares the warning methods a reload when the vehicle is already here, so they also see edits
    // that are not saved yet.
    if (!(m_vehicle->Active() && m_stats->Active() && GetRegistrationNo() == ARegistrationNo))
        GetVehicleRecs(ARegistrationNo);
}

// Returns quietly only if the vehicle is not on hire or its booking has been taken through a
// return. A "no", or a hire without a booking to be found, raises and so stops the check-out.
void TdmVehicle::OnHireQuestion()
{
    if (!IsOnHire())
        return;
    const QString refused = QStringLiteral("Cannot pre-check a vehicle that is on hire.");
    if (TQuorvelMessage::MessageDlg(QStringLiteral("This vehicle (") + GetCurrentRegNo()
                                        + QStringLiteral(") is on hire, do you wish to return it?"),
                                    mtConfirmation, mbYesNo)
        != mrYes)
        throw EQVVehicleNotAvailableException(refused);
    const QString registration = GetRegistrationNo();
    std::unique_ptr<TMWClientQuery> onHire(
        QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TdmVehicle.VehicleIsOnHireToBooking")));
    QuorvelDataLayer()->OpenQuery(onHire.get(), {registration}, true, 0);
    const QString bookingNo =
        onHire->IsEmpty() ? QString() : onHire->FieldByName(QStringLiteral("BookingNo"))->AsString();
    if (bookingNo.isEmpty())
        throw EQVVehicleNotAvailableException(refused);
    TUIManagerRegistry::Require<ICSBooking>()->ReturnBookingOfVehicle(bookingNo);
    // The return runs outside the datasets held here, so the vehicle is loaded afresh for the
    // checks that follow to see its new status.
    LoadVehicle(registration);
}

// The same pattern as the on-hire question: nothing to do at the right site, otherwise a transfer
// or an exception. Comes second in the sequence because the vehicle must be off hire before it is
// moved.
void TdmVehicle::PickupSiteQuestion(const QString& APickupSite)
{
    if (m_vehicle->FieldByName(QStringLiteral("Current Site"))->AsString().trimmed() == APickupSite)
        return;
    const QString refused = QStringLiteral("This Vehicle must be at the Pick Up Site before it can be checked out !");
    if (TQuorvelMessage::MessageDlg(
            QStringLiteral("This vehicle (") + GetCurrentRegNo()
                + QStringLiteral(") is not yet at the Pickup Site, would you like to perform a Vehicle Transfer?"),
            mtConfirmation, mbYesNo)
        != mrYes)
        throw EQVVehicleNotAvailableException(refused);
    const QString registration = GetRegistrationNo();
    // The vehicle goes to where it is picked up, whichever site the user is signed in at.
    if (TUIManagerRegistry::Require<IVehicleUIManager>()->ShowTransferVehicle(
            GetVehicleStockCode(), registration, APickupSite, 0, QStringLiteral("CHECKED IN"))
        != mrOk)
        throw EQVVehicleNotAvailableException(refused);
    // The transfer works by registration, not on these datasets, so the new site is seen only
    // after a reload.
    LoadVehicle(registration);
}

// Raises at the first obstacle and returns normally when there is none. The other booking is
// checked before the questions, so the user is not asked to return or move a vehicle that is
// refused anyway.
void TdmVehicle::ValidateVehicleForCheckOut(const QString& ARegistrationNo, const QString& ABookingNo,
                                            const QString& APickupSite)
{
    if (!m_vehicle->Active())
        GetVehicleRecs(ARegistrationNo);
    QString other;
    if (TUIManagerRegistry::Require<IBookingManager>()->IsVehicleCheckingOutElsewhere(ABookingNo, ARegistrationNo,
                                                                                      other))
        throw Exception(QStringLiteral("This vehicle is part through a check out on another booking ") + other);
    OnHireQuestion();
    PickupSiteQuestion(APickupSite);
}

// Runs the whole sequence before a check-out: load, on-hire question, site question, notes,
// warnings, then the pre-rental check. Later steps rely on the rows reloaded by the two questions,
// so the order matters. There is no result; an obstacle or a refusal by the user is raised.
void TdmVehicle::PrepareVehicleForCheckOut(const QString& ARegistrationNo, const QString& APickupSite, bool AReload,
                                           const QString& ABookingNo, const QString& ABookVehicleID,
                                           TDateTime AReturnDate, TDateTime APickupDate, bool AHasDelivery,
                                           bool APreRentalCheckOption, bool ADoPreRentalCheck)
{
    if (AReload || !m_vehicle->Active() || GetRegistrationNo() != ARegistrationNo) {
        CloseVehicle();
        GetVehicleRecs(ARegistrationNo);
    }
    if (m_vehicle->IsEmpty())
        throw uWEXHttp::EQVException(QStringLiteral(
            "Invalid Vehicle Registration No ! A valid one must be entered before Check Out can proceed."));
    if (m_stats->IsEmpty())
        throw uWEXHttp::EQVException(QStringLiteral(
            "Invalid Vehicle Registration No for Vehicle stats! Shouldn't happen ... call Oberlaun Support."));
    OnHireQuestion();
    PickupSiteQuestion(APickupSite);
    DisplayVehNotes();
    // With combined validation configured, the exit and date warnings are not shown one by one
    // here.
    if (!QuorvelConfigManager()->BookingConfigGroup()->GetBookingCombinedCheckOutValidation()) {
        CheckVehicleExitDetails(ARegistrationNo, AReturnDate);
        CheckVehicleWarnings(ARegistrationNo, AReturnDate, APickupDate);
    }
    // No reload is asked for, since the vehicle has just been loaded or reloaded above.
    if (ADoPreRentalCheck) {
        if (!DoPreRentalCheck(ARegistrationNo, false, false, false, APickupSite, ABookingNo, ABookVehicleID,
                              AHasDelivery, APreRentalCheckOption))
            throw uWEXHttp::EQVException(QStringLiteral("Failed to Pre-Rental Check this Vehicle"));
        return;
    }
    // Reached only without the pre-rental check, which makes these two tests itself.
    if (IsOffFleet())
        throw uWEXHttp::EQVException(QStringLiteral("Cannot pre-check a vehicle that is off fleet."));
    if (IsOnHire())
        throw uWEXHttp::EQVException(QStringLiteral("Cannot pre-check a vehicle that is on hire."));
}

// True means the vehicle may go on: either a recent check is still good or the user completed the
// window. False means the window was left without OK. A status that forbids the check, or another
// booking using the vehicle, is raised instead.
bool TdmVehicle::DoPreRentalCheck(const QString& ARegistrationNo, bool AReload, bool AAlwaysCheck,
                                  bool /*AMobileOption*/, const QString& APickupSite, const QString& ABookingNo,
                                  const QString& ABookVehicleID, bool AHasDelivery, bool APreRentalCheckOption)
{
    if (ARegistrationNo.isEmpty())
        throw EAssertionFailed(QStringLiteral("DoPreRentalCheck  : pRegistrationNo is empty"));
    if (AReload)
        CloseVehicle();
    GetVehicleRecs(ARegistrationNo);
    // A recent check counts only while the vehicle is still READY, and only if both its date and
    // its time are recorded.
    if (!AAlwaysCheck && m_stats->FieldByName(QStringLiteral("Status"))->AsString() == QLatin1String("READY")) {
        TField* prDate = m_vehicle->FieldByName(QStringLiteral("PR Date"));
        TField* prTime = m_vehicle->FieldByName(QStringLiteral("PR Time"));
        if (!prDate->IsNull() && !prTime->IsNull()) {
            TDateTime time;
            // An unreadable time does not void the check; a fixed time of 09:36 stands in for it.
            if (!TryStrToTime(prTime->AsString(), time))
                time = EncodeTime(9, 36, 0, 0);
            const TDateTime checked(Day(prDate->AsDateTime()) + time.Value());
            // Whole hours between the two moments in UTC, so that a clock change never adds or
            // takes away an hour; whole minutes first, so that float noise never flips the limit.
            const qint64 minutes = qRound64(double(checked.ToQDateTime().secsTo(Clock().ToQDateTime())) / 60.0);
            // Whole hours, rounded down: 299 minutes are 4 hours and 300 are 5. With a limit of 4
            // the check is therefore accepted up to 4 hours 59 minutes. The absolute value treats
            // a moment ahead of the clock like one equally far behind.
            const qint64 hours = qAbs(minutes) / 60;
            if (hours <= QuorvelConfigManager()
                             ->BookingConfigGroup()
                             ->GetQuorvelNetworkAutoUseLastInspectionIfLessThanHoursOld())
                return true;
        }
    }
    const QString status = Status();
    if (status == QLatin1String("OFF_FLEET"))
        throw uWEXHttp::EQVException(QStringLiteral("Cannot pre-check a vehicle that is off fleet."));
    if (status == QLatin1String("ON HIRE"))
        throw uWEXHttp::EQVException(QStringLiteral("Cannot pre-check a vehicle that is on hire."));
    QString other;
    if (TUIManagerRegistry::Require<IBookingManager>()->IsVehicleOutElsewhere(ABookingNo, ARegistrationNo, other))
        throw Exception(QStringLiteral("Cannot pre-check a Vehicle that is checking out on another Booking ") + other);
    // The window opens with the latest known readings already in the vehicle row.
    EditDataset(m_vehicle);
    const QVariant miles = m_stats->FieldByName(QStringLiteral("Miles to Date"))->Value();
    TField* prMileage = m_vehicle->FieldByName(QStringLiteral("PR Current Mileage"));
    // The mileage is only raised: 11800 against 12000 in the stats becomes 12000, while 12100
    // stays. Fuel can go either way, so below it is copied whenever it differs.
    if (prMileage->AsInteger() < m_stats->FieldByName(QStringLiteral("Miles to Date"))->AsInteger())
        prMileage->SetValue(miles);
    const QVariant fuel = m_stats->FieldByName(QStringLiteral("CURRENT_FUEL_LEVEL"))->Value();
    if (!SameValue(m_vehicle->FieldByName(QStringLiteral("PR Fuel Level"))->Value(), fuel))
        m_vehicle->FieldByName(QStringLiteral("PR Fuel Level"))->SetValue(fuel);
    m_vehicle->Post();
    const TModalResult result = ShowWindow(QStringLiteral("TfrmPreRentalCheckNew"),
                                           {{QStringLiteral("PreRentalCheckOption"), APreRentalCheckOption},
                                            {QStringLiteral("PickupSite"), APickupSite},
                                            {QStringLiteral("BookingNo"), ABookingNo},
                                            {QStringLiteral("BookVehicleID"), ABookVehicleID},
                                            {QStringLiteral("HasDelivery"), AHasDelivery}});
    // Continuing on the mobile is neither success nor refusal, so it leaves as its own exception
    // type for a caller to recognise.
    if (result == PreRentalOnMobile)
        throw EQVCarryOutCheckOutOnMobile(QStringLiteral("Hmmm"));
    if (result == mrOk) {
        SaveVehicle(false);
        return true;
    }
    return false;
}

// The counterpart of the copying in DoPreRentalCheck: the readings taken in the check go back to
// the stats before the vehicle is marked READY.
void TdmVehicle::CompletePreRentalCheck(bool AUpdateStatistics, const QList<TDataSet*>& AWithVehicle)
{
    if (AUpdateStatistics) {
        const int prMileage = m_vehicle->FieldByName(QStringLiteral("PR Current Mileage"))->AsInteger();
        // A reading below the known mileage does not lower it; the fuel level below is taken over
        // as it is.
        if (m_stats->FieldByName(QStringLiteral("Miles to Date"))->AsInteger() < prMileage)
            TQuorvelDataLayer::SetFieldValue(m_stats, QStringLiteral("Miles to Date"), prMileage, true);
        TQuorvelDataLayer::SetFieldValue(m_stats, QStringLiteral("current_fuel_level"),
                                         m_vehicle->FieldByName(QStringLiteral("PR Fuel Level"))->Value(), true);
    }
    // The readings and "READY" in one transaction; a refused save raises and changes neither.
    SaveVehicleWith(false, AWithVehicle, QStringLiteral("READY"), {});
}

// Puts the check-out values into the loaded rows and leaves the save to the caller. With
// ASkipReadyCheck nothing is loaded here, so the right vehicle must already be open.
void TdmVehicle::CheckOutVehicle(const QString& ARegistrationNo, bool AAddToRivalFleet, bool ASkipReadyCheck, int AVOR,
                                 int APossibleExtension, const QString& ASite)
{
    if (!ASkipReadyCheck) {
        // Closing forces a fresh read, so the READY test judges the status on the server and not
        // an older local copy.
        CloseVehicle();
        GetVehicleRecs(ARegistrationNo);
        if (Status() != QLatin1String("READY"))
            throw uWEXHttp::EQVException(
                QStringLiteral("Vehicle must be in ready status before being \"Checked Out\"."));
    }
    EditDataset(m_stats);
    m_stats->FieldByName(QStringLiteral("Possible Extension"))->SetAsInteger(APossibleExtension);
    m_stats->FieldByName(QStringLiteral("VOR"))->SetAsInteger(AVOR);
    m_stats->Post();
    // Sites are compared without surrounding blanks, so a padded value does not by itself cause a
    // change to the vehicle row.
    if (m_vehicle->FieldByName(QStringLiteral("Current Site"))->AsString().trimmed() != ASite.trimmed()) {
        EditDataset(m_vehicle);
        m_vehicle->FieldByName(QStringLiteral("Current Site"))->SetAsString(ASite.trimmed());
        m_vehicle->Post();
    }
    // A vehicle already in the rival fleet keeps its running period; a second one is not started
    // beside it.
    if (AAddToRivalFleet && !GetVehicleAvailability()->IsInRivalFleet(GetVehicleStockCode()))
        GetVehicleAvailability()->StartRivalPeriod(GetVehicleStockCode(), ARegistrationNo);
}

// Resets the hire flags and sets the site in the loaded rows; saving is left to the caller. The
// status itself is not changed here.
void TdmVehicle::ReturnVehicle(const QString& ARegistrationNo, const QString& ASite)
{
    if (ARegistrationNo.isEmpty())
        throw uWEXHttp::EQVException(QStringLiteral("ReturnVehicle parameter RegNo passed as blank"));
    GetVehicleRecs(ARegistrationNo);
    // The stats of an off-fleet vehicle are left untouched.
    if (m_stats->FieldByName(QStringLiteral("Status"))->AsString() != QLatin1String("OFF_FLEET")) {
        EditDataset(m_stats);
        m_stats->FieldByName(QStringLiteral("Possible Extension"))->SetAsInteger(0);
        m_stats->FieldByName(QStringLiteral("VOR"))->SetAsInteger(0);
        m_stats->Post();
    }
    // An empty site means that the vehicle stays where it is recorded.
    if (!ASite.isEmpty())
        TQuorvelDataLayer::SetFieldValue(m_vehicle, QStringLiteral("Current Site"), ASite, true);
}

// Shows the three free text fields 18 to 20 with their configured titles, but only if at least one
// holds more than blanks. Needs a loaded vehicle.
void TdmVehicle::DisplayVehNotes()
{
    if (!m_vehicle->Active())
        throw EAssertionFailed(QStringLiteral("DisplayVehNotes : qVehicleDets.Active is false"));
    if (m_vehicle->IsEmpty())
        throw EAssertionFailed(QStringLiteral("DisplayVehNotes : qVehicleDets Is Empty"));
    // Both lists take an entry for each field, empty ones too, so that caption and text stay
    // matched by position.
    QStringList captions, texts;
    bool any = false;
    for (int n = 18; n <= 20; ++n) {
        const QString text = m_vehicle->FieldByName(QStringLiteral("DefField_Text_%1").arg(n))->AsString().trimmed();
        any = any || !text.isEmpty();
        captions.append(QuorvelConfigManager()->SetupTableSettingsGroup()->GetDefFieldTitle(n).trimmed());
        texts.append(text);
    }
    if (!any)
        return;
    ShowWindow(QStringLiteral("TfrmDefNotes"),
               {{QStringLiteral("Captions"), captions}, {QStringLiteral("Texts"), texts}});
}

// --- warnings against a booking

int TdmVehicle::GetPredictedMiles(const QString& AGroup, TDateTime ACheckInDate, TDateTime APickupDate)
{
    // Estimates the miles of a booking from the averages of the vehicle's group, taking whole
    // weeks and weekends at their own rates. A check-in day before the pickup day gives 0.
    OpenGroups();
    // An unknown group has no averages; the cursor would still be on the last group read.
    if (!m_group->Locate(QStringLiteral("Group"), AGroup))
        return 0;
    const int perDay = m_group->FieldByName(QStringLiteral("Av Mileage per Day"))->AsInteger();
    // The loop below leaves out the check-in day and would count nothing for a same-day booking,
    // so that gets one day's average.
    if (Day(ACheckInDate) == Day(APickupDate))
        return perDay;
    if (Day(ACheckInDate) < Day(APickupDate))
        return 0;
    int weekdays = 0, weekendDays = 0;
    // The pickup day counts and the check-in day does not: Monday to the Thursday of the next week
    // gives 8 weekdays and 2 weekend days.
    for (double d = Day(APickupDate); d < Day(ACheckInDate); d += 1) {
        // Saturday (7) and Sunday (1) are the weekend.
        const int day = DayOfWeek(TDateTime(d));
        if (day == 1 || day == 7)
            ++weekendDays;
        else
            ++weekdays;
    }
    const int perWeek = m_group->FieldByName(QStringLiteral("Av Mileage per Week"))->AsInteger();
    const int perWeekend = m_group->FieldByName(QStringLiteral("Av Mileage per Weekend"))->AsInteger();
    // Full blocks of 5 weekdays and 2 weekend days take the week and weekend rates, the rest the
    // day rate. With 50 a day, 200 a week and 80 a weekend, 8 weekdays and 2 weekend days give 50
    // * 3 + 200 + 80 = 430.
    return perDay * (weekdays % 5 + weekendDays % 2) + perWeek * (weekdays / 5) + perWeekend * (weekendDays / 2);
}

// The mileage expected at check-in: 12000 on the clock and 430 predicted give 12430. The stats
// must be loaded.
int TdmVehicle::PredictedTotal(TDateTime ACheckInDate, TDateTime APickupDate)
{
    return m_stats->FieldByName(QStringLiteral("Miles to Date"))->AsInteger()
           + GetPredictedMiles(GetGroup(), ACheckInDate, APickupDate);
}

// Returns the warnings as rows, each with a message, an unticked box and a caption. The caller
// owns the table, which comes back empty when vehicle checks are switched off or nothing
// conflicts.
TkbmMemTable* TdmVehicle::GetVehicleWarnings(const QString& ARegistrationNo, TDateTime ACheckInDate,
                                             TDateTime APickupDate)
{
    // Held by the smart pointer until the end, so an exception while the rules run does not leak
    // the table.
    std::unique_ptr<TkbmMemTable> table(MemTableManager()->CreateMemTable(64));
    if (!QuorvelConfigManager()->SetupTableSettingsGroup()->GetVehicleChecksEnabled())
        return table.release();
    EnsureLoaded(ARegistrationNo);
    auto add = [&](const QString& AMessage, const QString& ACaption) {
        table->Append();
        table->FieldByName(QStringLiteral("BOOKING_VALIDATE_CHECKOUT_MESSAGE"))->SetAsString(AMessage);
        table->FieldByName(QStringLiteral("BOOKING_VALIDATE_CHECKOUT_CHECKED"))->SetAsBoolean(false);
        table->FieldByName(QStringLiteral("BOOKING_VALIDATE_CHECKOUT_SECURITY_CAPTION"))->SetAsString(ACaption);
        table->Post();
    };
    // Warns when the compared day is on or after the field's day: a service due on the 10th
    // conflicts with a check-in on the 10th but not on the 9th. A null date gives no warning.
    auto dateRule = [&](const char* AField, TDateTime ACompared, const char* AMessage, const char* ACaption) {
        TField* field = m_vehicle->FieldByName(QString::fromLatin1(AField));
        if (field->IsNull() || Day(ACompared) < Day(field->AsDateTime()))
            return false;
        add(QString::fromLatin1(AMessage).arg(DateText(field->AsDateTime())), QString::fromLatin1(ACaption));
        return true;
    };
    const int predicted = PredictedTotal(ACheckInDate, APickupDate);
    // Warns when the predicted mileage reaches the limit: 12430 predicted conflicts with a limit
    // of 12430 or 12000, not with 12431. Null and 0 both mean no limit.
    auto distanceRule = [&](const char* AField, const char* AMessage, const char* ACaption) {
        TField* field = m_vehicle->FieldByName(QString::fromLatin1(AField));
        if (field->IsNull() || field->AsInteger() == 0 || field->AsInteger() > predicted)
            return;
        add(QString::fromLatin1(AMessage).arg(field->AsInteger()), QString::fromLatin1(ACaption));
    };
    const TDateTime now = Clock();
    TField* exitDate = m_vehicle->FieldByName(QStringLiteral("Exit Date"));
    // The two exit date warnings exclude each other: a date already reached is reported as passed
    // and not also as a conflict with the booking.
    if (!exitDate->IsNull() && Day(now) >= Day(exitDate->AsDateTime()))
        add(QStringLiteral("This Vehicle has passed it's exit date"), QStringLiteral("Passed Exit Date"));
    else
        dateRule("Exit Date", ACheckInDate, "The Proposed Exit Date (%1) conflicts with this booking",
                 "Proposed Exit Date");
    // A vehicle without an exit mileage (null or 0) has none to pass.
    TField* exitMileage = m_vehicle->FieldByName(QStringLiteral("Exit Mileage"));
    if (!exitMileage->IsNull() && exitMileage->AsInteger() != 0) {
        if (m_stats->FieldByName(QStringLiteral("Miles to Date"))->AsInteger() < exitMileage->AsInteger())
            distanceRule("Exit Mileage", "The Proposed Exit Miles (%1) conflicts with this booking",
                         "Proposed Exit Miles");
        else
            add(QStringLiteral("This Vehicle has passed it's exit mileage(%1).").arg(exitMileage->AsInteger()),
                QStringLiteral("Passed Exit Distance"));
    }
    dateRule("Next Service Date", ACheckInDate, "The Next Service Date (%1) conflicts with this booking",
             "Next Service Date");
    dateRule("NEXT_INSPECTION_DATE", ACheckInDate, "The Next Inspection Date (%1) conflicts with this booking",
             "Next Inspection Date");
    TField* mot = m_vehicle->FieldByName(QStringLiteral("MOT Due"));
    // One M.O.T. row at most: expired as of now, or else falling due by the check-in.
    if (!mot->IsNull() && now > mot->AsDateTime())
        dateRule("MOT Due", now, "The M.O.T. has expired (%1)", "MOT has Expired");
    else
        dateRule("MOT Due", ACheckInDate, "The M.O.T. Due Date (%1) conflicts with this booking", "MOT Due Date");
    dateRule("Road Tax Expiry", ACheckInDate, "The R.F.L. Expiry Date (%1) conflicts with this booking",
             "RFL Expiry Date");
    dateRule("Tacho Inspection Date", ACheckInDate, "The Tacho Inspection Date (%1) conflicts with this booking",
             "Tacho Inspection Date");
    distanceRule("Next Service Miles", "The Next Service Miles (%1) conflicts with this booking", "Next Service Miles");
    dateRule("RPC_EXPIRY", ACheckInDate, "The RPC Expiry Date (%1) conflicts with this booking", "RPC Expiry Date");
    dateRule("TAIL_LIFT_EXPIRY", ACheckInDate, "The Tail-Lift Expiry Date (%1) conflicts with this booking",
             "Tail-Lift Expiry Date");
    dateRule("FRIDGE_INSPECTION_DATE", ACheckInDate, "The Fridge Inspection Date (%1) conflicts with this booking",
             "Fridge Inspection Date");
    dateRule("LOLER_EXPIRY_DATE", ACheckInDate, "The LOLER Expiry Date (%1) conflicts with this booking",
             "LOLER Expiry Date");
    dateRule("WEIGHT_TEST_DATE", ACheckInDate, "The Weight Test Date (%1) conflicts with this booking",
             "Weight Test Date");
    // The cursor stands on the last row added, so it is moved back for a caller that reads from
    // the start.
    table->First();
    return table.release();
}

// Builds the sentences for both the warnings window and the plain text; AWindow selects the
// stricter limits and the shorter list of dates. The vehicle must already be loaded.
QStringList TdmVehicle::WarningLines(TDateTime ACheckInDate, TDateTime APickupDate, bool AWindow)
{
    QStringList lines;
    const int predicted = PredictedTotal(ACheckInDate, APickupDate);
    auto dateLine = [&](const char* AField, const char* AOpening) {
        TField* field = m_vehicle->FieldByName(QString::fromLatin1(AField));
        if (field->IsNull())
            return;
        const double days = Day(ACheckInDate) - Day(field->AsDateTime());
        // A date that falls on the check-in day itself gives 0 days: the text reports it, the
        // window does not.
        if (AWindow ? days <= 0 : days < 0)
            return;
        lines.append(QString::fromLatin1(AOpening) + DateText(field->AsDateTime()) + QStringLiteral(") is ")
                     + QString::number(qint64(days)) + QStringLiteral(" days before the checkin date (")
                     + DateText(ACheckInDate) + QStringLiteral(")"));
    };
    auto distanceLine = [&](const char* AField, const char* AOpening, bool ASkipZero) {
        TField* field = m_vehicle->FieldByName(QString::fromLatin1(AField));
        if (field->IsNull() || (ASkipZero && field->AsInteger() == 0))
            return;
        const int value = field->AsInteger();
        // The same difference for distances: a limit of 12430 with 12430 predicted appears in the
        // text as 0 miles, while the window waits until the limit is exceeded.
        if (AWindow ? !(value < predicted) : !(predicted >= value))
            return;
        lines.append(QString::fromLatin1(AOpening) + QString::number(value) + QStringLiteral(") is ")
                     + QString::number(predicted - value)
                     + QStringLiteral(" miles before the predicted finishing mileage of the booking (")
                     + QString::number(predicted) + QStringLiteral(")"));
    };
    dateLine("Next Service Date", "The next service date (");
    dateLine("NEXT_INSPECTION_DATE", "The next inspection date (");
    dateLine("MOT Due", "The M.O.T. due date (");
    dateLine("Road Tax Expiry", "The R.F.L. expiry date (");
    dateLine("Exit Date", "The proposed exit date (");
    dateLine("Tacho Inspection Date", "The tacho inspection date (");
    // A service distance of 0 is none, in the window as in the text.
    distanceLine("Next Service Miles", "The next service miles (", true);
    // A null or 0 exit mileage is none.
    distanceLine("Exit Mileage", "The proposed exit mileage (", true);
    // These five dates go into the text only; a booking that conflicts with nothing else opens no
    // window.
    if (!AWindow) {
        dateLine("RPC_EXPIRY", "The RPC expiry date (");
        dateLine("TAIL_LIFT_EXPIRY", "The Tail-Lift expiry date (");
        dateLine("FRIDGE_INSPECTION_DATE", "The Fridge Inspection date (");
        dateLine("LOLER_EXPIRY_DATE", "The LOLER expiry date (");
        dateLine("WEIGHT_TEST_DATE", "The Weight Test date (");
    }
    return lines;
}

// The text is emptied first, so an empty result means either no warnings or checks switched off.
void TdmVehicle::GetVehicleWarningsText(const QString& ARegistrationNo, QString& AText, TDateTime ACheckInDate,
                                        TDateTime APickupDate)
{
    AText.clear();
    if (!QuorvelConfigManager()->SetupTableSettingsGroup()->GetVehicleChecksEnabled())
        return;
    EnsureLoaded(ARegistrationNo);
    TStringList lines;
    for (const QString& line : WarningLines(ACheckInDate, APickupDate, false))
        lines.Add(line);
    // CommaText puts the sentences on one line, separated by commas and quoted where they contain
    // blanks, so they can be split again.
    AText = lines.Count() == 0 ? QString() : lines.CommaText();
}

// The interactive form of the warnings: no window without lines, and any answer but OK raises,
// which ends the check-out sequence.
void TdmVehicle::CheckVehicleWarnings(const QString& ARegistrationNo, TDateTime ACheckInDate, TDateTime APickupDate)
{
    if (!QuorvelConfigManager()->SetupTableSettingsGroup()->GetVehicleChecksEnabled())
        return;
    EnsureLoaded(ARegistrationNo);
    const QStringList lines = WarningLines(ACheckInDate, APickupDate, true);
    if (lines.isEmpty())
        return;
    if (ShowWindow(QStringLiteral("TfrmVehicleWarnings"), {{QStringLiteral("Lines"), lines}}) != mrOk)
        throw Exception(QStringLiteral("Aborted due to Vehicle Warnings!"));
}

// Reports only the vehicle's proposed exit and does not depend on the vehicle checks setting.
// Mileage and date are judged separately, so the text can hold a line for each.
void TdmVehicle::GetVehicleExitWarnings(const QString& ARegistrationNo, QString& AText, TDateTime ACheckInDate)
{
    AText.clear();
    EnsureLoaded(ARegistrationNo);
    const QString shown = GetCurrentRegNo();
    TField* exitMileage = m_vehicle->FieldByName(QStringLiteral("Exit Mileage"));
    // A null or 0 exit mileage is none; likewise a vehicle without an exit date has none to pass.
    if (!exitMileage->IsNull() && exitMileage->AsInteger() != 0
        && m_stats->FieldByName(QStringLiteral("Miles to Date"))->AsInteger() >= exitMileage->AsInteger())
        AText += QStringLiteral("The vehicle (") + shown + QStringLiteral(") has passed its exit mileage.\r\n");
    TField* exitDate = m_vehicle->FieldByName(QStringLiteral("Exit Date"));
    if (exitDate->IsNull())
        return;
    // A date already reached outranks one that falls within the booking. With an exit on the 10th
    // and a check-in on the 12th, the second wording is used until the 9th and the first from the
    // 10th.
    if (Day(Clock()) >= Day(exitDate->AsDateTime()))
        AText += QStringLiteral("The vehicle (") + shown + QStringLiteral(") has passed its exit date.\r\n");
    else if (exitDate->AsDateTime() < ACheckInDate)
        AText += QStringLiteral("This vehicle (") + shown
                 + QStringLiteral(") will have passed its exit date before the booking is checked in.\r\n");
}

// The question is added for the window only, so GetVehicleExitWarnings can serve other callers
// with the bare facts. Any answer but OK raises.
void TdmVehicle::CheckVehicleExitDetails(const QString& ARegistrationNo, TDateTime ACheckInDate)
{
    QString text;
    GetVehicleExitWarnings(ARegistrationNo, text, ACheckInDate);
    if (text.isEmpty())
        return;
    if (ShowWindow(QStringLiteral("TfrmVehicleExit"),
                   {{QStringLiteral("Text"), text + QStringLiteral("Do you wish to continue?\r\n")}})
        != mrOk)
        throw uWEXHttp::EQVException(QStringLiteral("Aborting, vehicle has passed it's proposed exit distance!"));
}

// The mileage still available per day until the proposed exit, as display text: "N/A" when the
// date is past or less than a day away, "0" when the values cannot be read.
QString TdmVehicle::GetMilesPerDayToExit()
{
    try {
        const TDateTime exitDate = m_vehicle->FieldByName(QStringLiteral("Exit Date"))->AsDateTime();
        const TDateTime now = Clock();
        if (Day(now) > Day(exitDate))
            return QStringLiteral("N/A");
        // Counts whole days, so an exit within 24 hours gives 0, which the next test keeps out of
        // the division.
        const qint64 days = DaysBetween(exitDate, now);
        if (days == 0)
            return QStringLiteral("N/A");
        const int left = m_vehicle->FieldByName(QStringLiteral("Exit Mileage"))->AsInteger()
                         - m_stats->FieldByName(QStringLiteral("Miles to Date"))->AsInteger();
        // Cut toward zero: 1000 miles over 30 days give "33". The figure is negative once the
        // mileage is beyond the exit mileage.
        return QString::number(qint64(std::trunc(double(left) / double(days))));
    } catch (const std::exception&) {
        return QStringLiteral("0");
    }
}

// Entry and exit on the same day are accepted, since only the days are compared.
bool TdmVehicle::IsExitDateValid()
{
    return Day(m_vehicle->FieldByName(QStringLiteral("Entry Date"))->AsDateTime())
           <= Day(m_vehicle->FieldByName(QStringLiteral("Exit Date"))->AsDateTime());
}

// Measured against the mileage at which the vehicle started, not its present one; equal values are
// accepted.
bool TdmVehicle::IsExitMileageValid()
{
    return m_vehicle->FieldByName(QStringLiteral("Exit Mileage"))->AsInteger()
           >= m_stats->FieldByName(QStringLiteral("Starting Miles"))->AsInteger();
}

// --- fleet history

TQuorvelVehicleAvailability* TdmVehicle::GetVehicleAvailability()
{
    // Created on first use and then shared, so periods changed through it are found by the next
    // save. The object stays owned by this module.
    if (!m_availability) {
        m_availability = TQuorvelVehicleAvailabilityManager::GetInstance()->NewVehicleAvailability();
        // The helper asks this module for the time, so the periods it dates agree with the moments
        // used here.
        m_availability->Clock = [this] { return Clock(); };
    }
    return m_availability;
}

// Creates the query without opening it; LoadFleetHistory fills it. The module keeps ownership, so
// callers must not delete it.
TMWClientQuery* TdmVehicle::GetFleetHistoryDataset()
{
    if (!m_fleetHistory)
        m_fleetHistory =
            QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("UdmVehicle.resource_availability_history"));
    return m_fleetHistory;
}

// Closed and opened again on each call, so the rows follow the vehicle loaded now.
void TdmVehicle::LoadFleetHistory()
{
    TMWClientQuery* history = GetFleetHistoryDataset();
    history->Close();
    QuorvelDataLayer()->OpenQuery(history, {GetVehicleStockCode()}, true, 0);
}

// The history window is given only the stock code, so pending changes are saved beforehand for it
// to find them.
void TdmVehicle::ShowVehicleHistory()
{
    SaveVehicle(false);
    TUIManagerRegistry::Require<IVehicleUIManager>()->ShowFleetHistory(GetVehicleStockCode());
}

// Runs a named count query and reads the first column of its first row; no row counts as 0. The
// query is released on return.
int TdmVehicle::FirstCount(const QString& AQueryName, const QVariantList& AParams)
{
    std::unique_ptr<TMWClientQuery> query(QuorvelDataLayer()->CreateQuery(nullptr, AQueryName));
    QuorvelDataLayer()->OpenQuery(query.get(), AParams, true, 0);
    return query->IsEmpty() ? 0 : query->Fields()[0]->AsInteger();
}

// Moves the start of the fleet period. The tests come before the first edit, so a refused date
// leaves the vehicle as it was.
void TdmVehicle::ChangeOnfleetDate(TDateTime ANewDateTime)
{
    const QString stockCode = GetVehicleStockCode();
    if (FirstCount(QStringLiteral("TResouceAvailability.ConflictingBookingsOnFleet"),
                   {QVariant::fromValue(ANewDateTime), stockCode})
        > 0)
        throw Exception(QStringLiteral("This new onfleet date conflicts with exisiting bookings"));
    const TDateTime day(Day(ANewDateTime));
    // On the fleet the limit is the proposed exit, off the fleet the actual one. An empty exit
    // date sets no limit, and a start on the exit day itself is accepted.
    if (!IsOffFleet()) {
        TField* exitDate = m_vehicle->FieldByName(QStringLiteral("Exit Date"));
        if (!exitDate->IsNull() && day > Day(exitDate->AsDateTime()))
            throw Exception(QStringLiteral("This new onfleet date cannot be greater than the proposed defleet date"));
    } else {
        TField* actualExit = m_vehicle->FieldByName(QStringLiteral("Actual Exit Date"));
        if (!actualExit->IsNull() && day > Day(actualExit->AsDateTime()))
            throw Exception(QStringLiteral("This new onfleet date cannot be greater than the actual defleet date"));
    }
    TQuorvelDataLayer::SetFieldValue(m_vehicle, QStringLiteral("Entry Date"), QVariant::fromValue(day), true);
    // The vehicle row keeps only the day while the period takes the full moment; both go in the
    // same save, so they cannot part if it fails.
    SaveVehicleWith(false, {}, QString(), [&](TQuorvelVehicleAvailability* AAvailability) {
        AAvailability->AlterFleetStart(stockCode, ANewDateTime);
    });
}

// The counterpart for the end of the fleet period, with both limits checked by query: no
// conflicting bookings and no clash with the start.
void TdmVehicle::ChangeDefleetDate(TDateTime ANewDateTime)
{
    const QString stockCode = GetVehicleStockCode();
    if (FirstCount(QStringLiteral("TResouceAvailability.ConflictingBookings"),
                   {QVariant::fromValue(ANewDateTime), stockCode})
        > 0)
        throw Exception(QStringLiteral("This new defleet date conflicts with exisiting bookings"));
    if (FirstCount(QStringLiteral("TResourceAvailability.QueryStartDate"),
                   {QVariant::fromValue(ANewDateTime), stockCode})
        > 0)
        throw Exception(QStringLiteral("This new defleet date conflicts with entry date"));
    // As with the entry date, the row holds the day alone and the period below the exact time. The
    // status is not touched.
    TQuorvelDataLayer::SetFieldValue(m_vehicle, QStringLiteral("Actual Exit Date"),
                                     QVariant::fromValue(TDateTime(Day(ANewDateTime))), true);
    SaveVehicleWith(false, {}, QString(), [&](TQuorvelVehicleAvailability* AAvailability) {
        AAvailability->AlterFleetEnd(stockCode, ANewDateTime);
    });
}

// True as soon as one booking is due back later than now. At 14:00 a booking due today at "13:30"
// no longer counts, one at "14:30" does, and one without a readable time counts until 23:59.
bool TdmVehicle::HasOutstandingBookings(const QString& ARegistrationNo)
{
    // "ReturnDate" holds the day and "ReturnTime" the time: a booking due back later today is still ahead.
    const TDateTime now = Clock();
    QuorvelDataLayer()->OpenQuery(m_outstanding, {ARegistrationNo, QVariant::fromValue(TDateTime(Day(now)))}, true, 0);
    // Closes the query on the early return as well, so the next call reads the bookings again.
    const auto closeGuard = qScopeGuard([this] { m_outstanding->Close(); });
    for (m_outstanding->First(); !m_outstanding->Eof(); m_outstanding->Next()) {
        if (ReturnMoment(m_outstanding->FieldByName(QStringLiteral("ReturnDate"))->AsDateTime(),
                         m_outstanding->FieldByName(QStringLiteral("ReturnTime"))->AsString())
            > now)
            return true;
    }
    return false;
}

// Gives other callers the same wording that DefleetRefleetVehicle shows when it refuses.
QString TdmVehicle::OutstandingBookingsWarning()
{
    return OutstandingBookingsText;
}
