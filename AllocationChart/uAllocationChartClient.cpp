/*
 * Keeps the two in-memory tables in step with the server. A full reply replaces the rows and takes
 * over the reply's stamps; a delta is merged, closed rows are dropped, the stamps move on and the
 * listener is told. Polls and pushed events both end in ApplySlice, and the stamps held then tell
 * the server where the next poll begins. Start comes before Subscribe, as it sets the node id and
 * the poll settings. The lock is recursive because these methods call one another while holding
 * it; the timer's thread waits on the gate while the main thread polls.
 */
#include "AllocationChart/uAllocationChartClient.h"

#include "AllocationChart/uAllocationChartDataMerge.h"
#include "AllocationChart/uAllocationChartServiceHelper.h"
#include "Eventing/MessagingClientImpl.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "contracts/AllocationChartContract.h"
#include "contracts/MessagingServiceContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/ScopeExit.h"
#include "vcl/StrUtils.h"
#include "vcl/Variants.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace {

namespace Chart = AllocationChartContract;

const QString KeyIndex = QStringLiteral("PrimaryKey");
const QString StampIndex = QStringLiteral("CacheTS");

TAllocationChartClient* instance = nullptr;

bool isNullOrEmpty(const QVariant& AValue)
{
    return !AValue.isValid() || AValue.isNull();
}

// A missing stamp gives AOtherwise, so callers choose the fallback: ReadDataSlice passes NoStamp,
// AdvanceStamps the stamp already held.
TDateTime stampOf(const QVariant& AValue, TDateTime AOtherwise)
{
    if (isNullOrEmpty(AValue))
        return AOtherwise;
    if (AValue.metaType() == QMetaType::fromType<TDateTime>())
        return AValue.value<TDateTime>();
    return VarAsDateTime(AValue);
}

} // namespace

// What the poll timer's thread and the main thread share: a tick waits for its poll, or for
// the client to stop, whichever comes first; a poll queued for a client that stopped is dropped.
struct TAllocationChartClient::TTickGate
{
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Stopped = false;
    quint64 Finished = 0; // polls that ran (or were dropped) in the main thread
};

TDateTime TAllocationChartClient::NoStamp()
{
    return EncodeDate(1900, 1, 1);
}

TAllocationChartClient::TAllocationChartClient(const TIntf<IEventEngine>& AEngine, TMessagingClient* AMessaging,
                                               TComponent* AOwner)
    : TComponent(AOwner),
      m_bookings(new TkbmMemTable(this)),
      m_vehicles(new TkbmMemTable(this)),
      m_bookingsStamp(NoStamp()),
      m_vehiclesStamp(NoStamp()),
      m_engine(AEngine ? AEngine : TEventEngine::GetInstance()),
      m_messaging(AMessaging),
      m_gate(std::make_shared<TTickGate>()),
      m_alive(std::make_shared<bool>(true))
{
    // Nothing here is sent back to the server: no change log.
    m_bookings->SetEnableVersioning(false);
    m_vehicles->SetEnableVersioning(false);
    m_bookings->SetAllDataFormat(&m_bookingsFormat);
    m_vehicles->SetAllDataFormat(&m_vehiclesFormat);
    m_pollTimer = TTimerManager::GetInstance()->CreateTimer();
    m_pollTimer->SetCallback([this](ICallbackTimer*) { OnPollTimer(); });
    // The handler holds its own reference to the alive flag, so an event delivered after the
    // destructor ran reads false and never touches the client.
    auto* handler =
        new TDelegateEventHandler(Chart::UpdateEventType, [this, alive = m_alive](void*, const TIntf<IEvent>& AEvent) {
            if (*alive)
                OnUpdateEvent(AEvent);
        });
    handler->SetSynchronised(true);
    m_handler = TIntf<IEventHandler>(handler);
    m_engine->RegisterHandler(m_handler);
}

TAllocationChartClient::~TAllocationChartClient()
{
    *m_alive = false;
    // Stop has to come before WaitForCallback. A tick may be waiting for a poll queued to the main
    // thread; if the destructor runs there, that poll cannot start, and without the wake-up from
    // Stop both would wait for ever.
    Stop();
    m_pollTimer->Stop();
    m_pollTimer->WaitForCallback();
    m_pollTimer->SetCallback(nullptr);
    m_engine->UnregisterHandler(Chart::UpdateEventType);
    // Clearing the pointer lets the next AllocationChartClient call make a new client, and makes a
    // second FreeAllocationChartClient a plain delete of null.
    if (instance == this)
        instance = nullptr;
}

TAllocationChartClient* AllocationChartClient()
{
    if (!instance)
        instance = new TAllocationChartClient;
    return instance;
}

void FreeAllocationChartClient()
{
    delete instance;
}

TMessagingClient* TAllocationChartClient::Messaging() const
{
    return m_messaging ? m_messaging : TMessagingClient::GetInstance();
}

void TAllocationChartClient::Start(const QString& ANodeID)
{
    {
        // Undoes an earlier Stop; while the flag is set, a tick in the timer's thread returns
        // without polling. The timer itself is enabled in Subscribe, not here.
        std::lock_guard lock(m_gate->Mutex);
        m_gate->Stopped = false;
    }
    m_nodeID = ANodeID;
    GetInitialData();
    ReadConnectionSettings();
}

void TAllocationChartClient::Stop()
{
    {
        // The flag changes under the mutex, so a tick that is just testing its wait condition
        // cannot miss the notification that follows.
        std::lock_guard lock(m_gate->Mutex);
        m_gate->Stopped = true;
    }
    m_gate->Changed.notify_all();
    m_pollTimer->SetEnabled(false);
}

void TAllocationChartClient::GetInitialData()
{
    {
        // The lock covers the reset but not the server call, so readers are not held up by it
        // here. Should the call raise, the rows stay but the stamps are back at 1900-01-01, and
        // the next poll asks from there.
        QMutexLocker lock(&m_lock);
        m_bookingsStamp = NoStamp();
        m_vehiclesStamp = NoStamp();
    }
    const QVariant reply = AllocationChartServiceHelper()->GetInitialData(NoStamp(), NoStamp());
    LoadFullSlice(reply);
}

void TAllocationChartClient::ReloadAll()
{
    AllocationChartClient()->GetInitialData();
}

TDataSlice TAllocationChartClient::ReadDataSlice(const QVariant& AReply)
{
    TDataSlice slice;
    const QVariantList reply = AReply.toList();
    if (!Complete<Chart::Reply>(reply))
        return slice; // kind 0: nothing is applied
    slice.Kind = At(reply, Chart::Reply::Kind).toInt();
    slice.BookingsStamp = stampOf(At(reply, Chart::Reply::BookingsStamp), NoStamp());
    slice.VehiclesStamp = stampOf(At(reply, Chart::Reply::VehiclesStamp), NoStamp());
    slice.BookingsData = At(reply, Chart::Reply::Bookings);
    slice.VehiclesData = At(reply, Chart::Reply::Vehicles);
    return slice;
}

void TAllocationChartClient::LoadTable(TkbmMemTable& ATable, TkbmCustomStreamFormat& AFormat, const QVariant& AData,
                                       const char* AKey, const char* AStamp)
{
    ATable.DisableControls();
    const auto enable = ScopeExit([&] { ATable.EnableControls(); });
    if (isNullOrEmpty(AData)) {
        // No table in a full reply: no rows; the columns a load gave it stay.
        if (ATable.Active())
            ATable.EmptyTable();
        else if (ATable.FieldDefs().Count() > 0)
            ATable.Open();
    } else {
        ATable.Close();
        ATable.SetAllDataFormat(&AFormat);
        ATable.LoadFromVariant(AData);
        if (!ATable.Active())
            ATable.Open();
    }
    // Indexes are added only to a table that has none, so a reload does not define them twice. A
    // table lacking the key or the stamp column goes without, which RemoveRows allows for.
    if (ATable.Active() && ATable.IndexDefs().isEmpty() && ATable.FindField(QLatin1String(AKey))
        && ATable.FindField(QLatin1String(AStamp))) {
        ATable.AddIndex(KeyIndex, QLatin1String(AKey));
        ATable.AddIndex(StampIndex, QLatin1String(AStamp));
        ATable.SetIndexName(KeyIndex);
    }
}

void TAllocationChartClient::LoadFullSlice(const QVariant& AReply)
{
    QMutexLocker lock(&m_lock);
    const TDataSlice slice = ReadDataSlice(AReply);
    // After a full load the stamp is the one the reply names, not one worked out from the rows as
    // after a delta.
    m_bookingsStamp = slice.BookingsStamp;
    LoadTable(*m_bookings, m_bookingsFormat, slice.BookingsData, Chart::Bookings::Key, Chart::Bookings::Stamp);
    RemoveClosedBookings();
    m_vehiclesStamp = slice.VehiclesStamp;
    LoadTable(*m_vehicles, m_vehiclesFormat, slice.VehiclesData, Chart::Vehicles::Key, Chart::Vehicles::Stamp);
    RemoveOffFleetVehicles();
}

void TAllocationChartClient::RemoveRows(TkbmMemTable& ATable, const char* AKey, const char* AStatus,
                                        const QStringList& AClosed)
{
    if (!ATable.Active())
        return;
    TField* key = ATable.FindField(QLatin1String(AKey));
    TField* status = ATable.FindField(QLatin1String(AStatus));
    if (!key || !status)
        return;
    // Keys are gathered before anything is deleted, because a deletion shifts the row numbers:
    // with row 1 gone, the old row 2 would be row 1 and the loop would skip it. The status is
    // trimmed but compared with case, so "CANCELLED " matches and "cancelled" does not.
    QStringList keys;
    const int rows = ATable.RecordCount();
    for (int r = 0; r < rows; ++r)
        if (AClosed.contains(Trim(VarToStr(ATable.RowValue(r, status)))))
            keys.append(VarToStr(ATable.RowValue(r, key)));
    if (keys.isEmpty())
        return;
    const QString index = ATable.IndexName();
    bool reorder = false;
    // The switch is made only when the key index exists and another one is current; otherwise the
    // table is searched in the order it has.
    for (const TIndexDef& d : ATable.IndexDefs())
        reorder = reorder || (d.Name == KeyIndex && index != KeyIndex);
    if (reorder)
        ATable.SetIndexName(KeyIndex);
    const auto restore = ScopeExit([&] {
        if (reorder)
            ATable.SetIndexName(index);
    });
    ATable.DisableControls();
    const auto enable = ScopeExit([&] { ATable.EnableControls(); });
    for (const QString& k : keys)
        if (ATable.Locate(QLatin1String(AKey), k))
            ATable.Delete();
}

void TAllocationChartClient::RemoveClosedBookings()
{
    QMutexLocker lock(&m_lock);
    RemoveRows(*m_bookings, Chart::Bookings::Key, Chart::Bookings::Status,
               {QStringLiteral("CANCELLED"), QStringLiteral("ENQUIRY")});
}

void TAllocationChartClient::RemoveOffFleetVehicles()
{
    QMutexLocker lock(&m_lock);
    RemoveRows(*m_vehicles, Chart::Vehicles::Key, Chart::Vehicles::Status, {QStringLiteral("OFF_FLEET")});
}

void TAllocationChartClient::AdvanceStamps()
{
    QMutexLocker lock(&m_lock);
    // A closed or empty table, or one without the stamp column, keeps its old stamp.
    auto advance = [](TkbmMemTable& ATable, const char* AStamp, TDateTime& AStampValue) {
        if (!ATable.Active() || ATable.IsEmpty() || !ATable.FindField(QLatin1String(AStamp)))
            return;
        // The highest stamp held, read row by row: the table keeps its order (ordering it by the
        // stamp and back costs far more than the reading).
        const TField* field = ATable.FieldByName(QLatin1String(AStamp));
        QVariant last;
        double highest = 0;
        for (int r = 0, rows = ATable.RecordCount(); r < rows; ++r) {
            const QVariant v = ATable.RowValue(r, field);
            // The first stamped row is taken whatever its value, so the starting 0 never competes.
            // Rows stamped 10:00, none, 12:00 and 11:00 on one day give 12:00.
            if (!isNullOrEmpty(v) && (last.isNull() || stampOf(v, TDateTime()).Value() > highest)) {
                last = v;
                highest = stampOf(v, TDateTime()).Value();
            }
        }
        // A row without a stamp (stored before the server kept them) moves nothing.
        if (!last.isNull())
            AStampValue = stampOf(last, AStampValue);
    };
    advance(*m_bookings, Chart::Bookings::Stamp, m_bookingsStamp);
    advance(*m_vehicles, Chart::Vehicles::Stamp, m_vehiclesStamp);
}

void TAllocationChartClient::NotifyListener(TkbmMemTable* ABookings, TkbmMemTable* AVehicles)
{
    if (!m_listener)
        return;
    m_lastBookingsDelta = ABookings;
    m_lastVehiclesDelta = AVehicles;
    // The delta tables are freed when ApplySlice returns, so the pointers are cleared even if the
    // listener throws.
    const auto clear = ScopeExit([&] {
        m_lastBookingsDelta = nullptr;
        m_lastVehiclesDelta = nullptr;
    });
    m_listener(this, ABookings, AVehicles);
}

void TAllocationChartClient::ApplySlice(const QVariant& AReply)
{
    QMutexLocker lock(&m_lock);
    const TDataSlice slice = ReadDataSlice(AReply);
    if (slice.Kind == int(Chart::Kind::Full)) {
        LoadFullSlice(AReply);
        return;
    }
    if (slice.Kind != int(Chart::Kind::Delta))
        return;
    // A table the delta does not mention stays null here, which is how the listener learns that it
    // did not change.
    std::unique_ptr<TkbmMemTable> bookings, vehicles;
    if (!isNullOrEmpty(slice.BookingsData)) {
        bookings = std::make_unique<TkbmMemTable>();
        bookings->SetAllDataFormat(&m_bookingsFormat);
        bookings->LoadFromVariant(slice.BookingsData);
        // The merge runs before the removal: a held booking that the delta turns to CANCELLED must
        // first receive that status for RemoveClosedBookings to find it.
        TAllocationChartDataMerge::MergeBookings(bookings.get(), m_bookings);
        RemoveClosedBookings();
    }
    if (!isNullOrEmpty(slice.VehiclesData)) {
        vehicles = std::make_unique<TkbmMemTable>();
        vehicles->SetAllDataFormat(&m_vehiclesFormat);
        vehicles->LoadFromVariant(slice.VehiclesData);
        TAllocationChartDataMerge::MergeVehicles(vehicles.get(), m_vehicles);
        RemoveOffFleetVehicles();
    }
    AdvanceStamps();
    NotifyListener(bookings.get(), vehicles.get());
}

void TAllocationChartClient::PollForUpdates()
{
    // The lock is held across the server call, so the stamps sent still belong to the tables the
    // reply is applied to. Readers taking the lock wait that long.
    QMutexLocker lock(&m_lock);
    const QVariant reply = AllocationChartServiceHelper()->PollForUpdates(m_bookingsStamp, m_vehiclesStamp);
    ApplySlice(reply);
    // After a full reply this is the one call the listener gets, as LoadFullSlice does not notify.
    NotifyListener(nullptr, nullptr);
}

bool TAllocationChartClient::IsPollMode()
{
    // When the server asks for polling the answer is settled here, and no alternate host is tried.
    if (m_pollOnly)
        return true;
    return !Messaging()->TryAlternateHost();
}

void TAllocationChartClient::Subscribe()
{
    if (IsPollMode()) {
        m_pollTimer->SetEnabled(true);
        return;
    }
    QMutexLocker lock(&m_lock);
    // Subscribing comes before the full load, so that a change made between the two is not left
    // both unpushed and unloaded.
    AllocationChartServiceHelper()->SubscribeForUpdates(m_nodeID, m_bookingsStamp, m_vehiclesStamp);
    GetInitialData();
}

void TAllocationChartClient::Unsubscribe()
{
    if (IsPollMode()) {
        m_pollTimer->SetEnabled(false);
        return;
    }
    QMutexLocker lock(&m_lock);
    AllocationChartServiceHelper()->UnsubscribeForUpdates(m_nodeID);
}

void TAllocationChartClient::SetListener(TAllocationChartDataChangedEvent AListener)
{
    QMutexLocker lock(&m_lock);
    m_listener = std::move(AListener);
}

void TAllocationChartClient::ReadConnectionSettings()
{
    using Reply = MessagingServiceContract::GetConnectionSettings::Reply;
    const QVariantList settings = AllocationChartServiceHelper()->GetConnectionSettings();
    m_pollSeconds = At(settings, Reply::PollSeconds).toInt();
    m_pollOnly = At(settings, Reply::PollOnly).toBool();
    // m_pollSeconds keeps the server's value; only the interval is corrected. A setting of 30
    // gives 30000, a setting of 0 gives 5 * 1000 = 5000.
    m_pollTimer->SetInterval((m_pollSeconds > 0 ? m_pollSeconds : MinimumPollSeconds) * 1000);
}

void TAllocationChartClient::OnPollTimer()
{
    QCoreApplication* app = QCoreApplication::instance();
    // In the main thread the poll runs directly: queueing it and then waiting would block the very
    // thread that has to run it. Without an application object there is nowhere to queue it.
    if (!app || QThread::currentThread() == app->thread()) {
        PollForUpdates();
        return;
    }
    // The tick and the queued call each hold the gate and the error slot by shared pointer, since
    // the call may run after the tick has given up.
    const std::shared_ptr<TTickGate> gate = m_gate;
    quint64 target = 0;
    {
        std::lock_guard lock(gate->Mutex);
        if (gate->Stopped)
            return;
        // With 4 polls finished the tick waits for the count to reach 5, the poll it is about to
        // queue.
        target = gate->Finished + 1;
    }
    auto error = std::make_shared<std::exception_ptr>();
    QMetaObject::invokeMethod(
        app,
        [this, gate, error, alive = m_alive] {
            bool run = false;
            {
                std::lock_guard lock(gate->Mutex);
                run = !gate->Stopped && *alive;
            }
            // The gate's mutex is free while the poll runs. It is not recursive, so a listener
            // that calls Stop would otherwise lock up here.
            if (run) {
                try {
                    PollForUpdates();
                } catch (...) {
                    *error = std::current_exception();
                }
            }
            {
                std::lock_guard lock(gate->Mutex);
                // Dropped and failed polls count too, or the waiting tick would not wake until
                // Stop.
                ++gate->Finished;
            }
            gate->Changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(gate->Mutex);
    gate->Changed.wait(lock, [&] { return gate->Stopped || gate->Finished >= target; });
    if (*error && !gate->Stopped)
        std::rethrow_exception(*error); // the timer drops it and ticks again
}

void TAllocationChartClient::OnUpdateEvent(const TIntf<IEvent>& AEvent)
{
    const QVariantList& values = AEvent->GetProperties();
    if (values.size() != 1)
        return;
    // Every node of the hub sees every node's updates: another node's are not for these tables.
    const QString node = AEvent->GetEventData();
    // Ids match regardless of case, so "n1" is "N1". If either id is empty the event is accepted.
    if (!node.isEmpty() && !m_nodeID.isEmpty() && node.compare(m_nodeID, Qt::CaseInsensitive) != 0)
        return;
    ApplySlice(values[0]);
}
