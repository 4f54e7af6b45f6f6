#pragma once

#include "Eventing/quorvel.eventing.h"
#include "Eventing/quorvel.timers.h"
#include "memtable/kbmStreamFormat.h"
#include "vcl/Classes.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QRecursiveMutex>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class TkbmMemTable;
class TMessagingClient;
class TAllocationChartClient;

// Called after each change of the tables, with the delta tables of the change (none for a
// table that did not change); they are valid only during the call.
using TAllocationChartDataChangedEvent =
    std::function<void(TAllocationChartClient* Sender, TkbmMemTable* ABookingsDelta, TkbmMemTable* AVehiclesDelta)>;

// One reply of the chart service, as read.
struct TDataSlice
{
    int Kind = 0;
    TDateTime BookingsStamp;
    TDateTime VehiclesStamp;
    QVariant BookingsData;
    QVariant VehiclesData;
};

// The allocation chart's two tables for the whole process: the bookings on vehicles (one row
// per booking vehicle) and the fleet, loaded whole from the server and kept current by deltas,
// polled on a timer or pushed through the messaging hub (events of the update type, handled in
// the main thread). Every change of the tables runs in the main thread under the client's
// re-entrant lock, which the chart's readers take too.
class TAllocationChartClient : public TComponent
{
    Q_OBJECT
public:
    // A poll interval the server gives as 0 or less: the timer polls this often instead.
    static constexpr int MinimumPollSeconds = 5;

    // AEngine: the engine whose pushed updates reach this client (the process-wide one when none
    // is given); AMessaging: the messaging client asked whether pushes can come (the
    // process-wide one, asked when needed).
    explicit TAllocationChartClient(const TIntf<IEventEngine>& AEngine = TIntf<IEventEngine>(),
                                    TMessagingClient* AMessaging = nullptr, TComponent* AOwner = nullptr);
    ~TAllocationChartClient() override;

    // Stores the node id, loads the tables and reads the connection settings.
    void Start(const QString& ANodeID);
    // Stops the poll timer; a tick waiting for the main thread gives up at once.
    void Stop();
    // Both tables whole from the server, asked with the stamps 1900-01-01 00:00.
    void GetInitialData();
    // GetInitialData on the process-wide client.
    static void ReloadAll();
    // One poll: the reply applied, then the listener told once more without delta tables.
    void PollForUpdates();
    // Updates from now on: the poll timer in poll mode, else the server's pushes (and a full load).
    void Subscribe();
    void Unsubscribe();
    // True when the messaging transport is not connected (after trying the alternate host once)
    // or the server asks for polling.
    bool IsPollMode();
    void SetListener(TAllocationChartDataChangedEvent AListener);

    void Lock() { m_lock.lock(); }
    void Unlock() { m_lock.unlock(); }
    TkbmMemTable* BookingTable() const { return m_bookings; }
    TkbmMemTable* VehicleTable() const { return m_vehicles; }

    // Applies one reply: a full one replaces both tables, a delta is merged; any other kind
    // changes nothing.
    void ApplySlice(const QVariant& AReply);
    void LoadFullSlice(const QVariant& AReply);
    void RemoveClosedBookings();
    void RemoveOffFleetVehicles();
    // After a delta each non-empty table's stamp is its highest change time held.
    void AdvanceStamps();
    void ReadConnectionSettings();
    static TDataSlice ReadDataSlice(const QVariant& AReply);

    TDateTime BookingsStamp() const { return m_bookingsStamp; }
    TDateTime VehiclesStamp() const { return m_vehiclesStamp; }
    QString NodeID() const { return m_nodeID; }
    int PollSeconds() const { return m_pollSeconds; }
    bool PollOnly() const { return m_pollOnly; }
    TIntf<ICallbackTimer> PollTimer() const { return m_pollTimer; }
    // The delta tables handed to the listener, while it runs.
    TkbmMemTable* LastBookingsDelta() const { return m_lastBookingsDelta; }
    TkbmMemTable* LastVehiclesDelta() const { return m_lastVehiclesDelta; }

    // The poll timer's tick (its own thread): the poll runs in the main thread while the tick waits.
    void OnPollTimer();
    // A pushed update (main thread): an event with exactly one value, for this node.
    void OnUpdateEvent(const TIntf<IEvent>& AEvent);

    // 1900-01-01 00:00, the stamps of a client that holds nothing yet.
    static TDateTime NoStamp();

private:
    struct TTickGate;
    void LoadTable(TkbmMemTable& ATable, TkbmCustomStreamFormat& AFormat, const QVariant& AData, const char* AKey,
                   const char* AStamp);
    void RemoveRows(TkbmMemTable& ATable, const char* AKey, const char* AStatus, const QStringList& AClosed);
    void NotifyListener(TkbmMemTable* ABookings, TkbmMemTable* AVehicles);
    TMessagingClient* Messaging() const;

    TkbmMemTable* m_bookings;
    TkbmMemTable* m_vehicles;
    QRecursiveMutex m_lock;
    TkbmBinaryStreamFormat m_bookingsFormat;
    TkbmBinaryStreamFormat m_vehiclesFormat;
    TDateTime m_bookingsStamp;
    TDateTime m_vehiclesStamp;
    TAllocationChartDataChangedEvent m_listener;
    QString m_nodeID;
    int m_pollSeconds = 0;
    bool m_pollOnly = false;
    TIntf<ICallbackTimer> m_pollTimer;
    TkbmMemTable* m_lastBookingsDelta = nullptr;
    TkbmMemTable* m_lastVehiclesDelta = nullptr;
    TIntf<IEventEngine> m_engine;
    TMessagingClient* m_messaging;
    TIntf<IEventHandler> m_handler;
    std::shared_ptr<TTickGate> m_gate;
    std::shared_ptr<bool> m_alive;
};

// The process-wide client, made on first use.
TAllocationChartClient* AllocationChartClient();
// Frees the process-wide client (the program's end, tests).
void FreeAllocationChartClient();
