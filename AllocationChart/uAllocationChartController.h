#pragma once

#include "vcl/DateTime.h"
#include "vcl/Graphics.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

#include "AllocationChart/uDataProvider.h"
#include "planningboard/GkTypes.h"

class TAllocationChartClient;
class TCustomPainter;
struct TCXSettings;
class QWidget;
class TDataSet;
class TDataSource;
class TDataprovider;
class TgkCustomResourceAllocationChart;
class TgkResource;
class TgkResourceAllocation;

// A vehicle row's data on the planning board.
class TVehicleResourceData : public QObject
{
    Q_OBJECT
public:
    QString GroupName, CurrentSite, BaseSite, Model, Status;
    bool PoolCar = false, CrossHire = false;
    int Prioritiser = 0;
    TDateTime OffFleetDate, OnFleetDate;
    QString RegistrationNo, CurrentRegNo;
    bool TrackerFitted = false;
};

// One booking on a bar.
struct TBookingInfo
{
    QString BKVeh, BookingNo, ClientName, Status;
    TDateTime Start, End;
    QString PickUpSite, ReturnSite, RequiredGroup;
    TVehicleResourceData* Vehicle = nullptr;
    bool Locked = false;
    QString ContactPhone, ContactExt;
    bool FromList = false;
    QString LockReasonId;
    int ExpectedMileage = 0, PredictedMileage = 0;
};

// A stretch of a bar with one overlap depth.
struct TBookingExDrawingRegion
{
    TDateTime Start, End;
    int FirstSlot = 0, LastSlot = 0;
    QString Status;
    const TBookingInfo* Booking = nullptr; // the one booking when the depth is 1
    int Depth = 0;                         // 0 to 11
};

// The data of one bar: the bookings it groups and its overlap regions.
class TBookingEx : public QObject
{
    Q_OBJECT
public:
    static constexpr int Slots = 10000;
    static constexpr int MaxDepth = 11;

    explicit TBookingEx(TgkResourceAllocation* AAllocation);
    ~TBookingEx() override;

    // Taken over; the bar takes every bar of its row it now overlaps. A rebuild leaves the
    // regions to one CalcRegions per bar at its end.
    void AddBooking(std::unique_ptr<TBookingInfo> AInfo, bool ARegions = true);
    void CalcRegions();
    const QList<TBookingInfo*>& Bookings() const { return m_bookings; }
    const QList<TBookingExDrawingRegion>& Regions() const { return m_regions; }
    TgkResourceAllocation* Allocation() const { return m_allocation; }
    TDateTime BarStart() const { return m_start; }
    TDateTime BarEnd() const { return m_end; }
    // The bookings whose span holds ATime (every one when the bar holds one).
    QString GetHint(TDateTime ATime, const QString& ACurrentSite) const;
    static QString BookingHint(const TBookingInfo& AInfo, const QString& ACurrentSite);

private:
    void Recalculate();

    TgkResourceAllocation* m_allocation;
    QList<TBookingInfo*> m_bookings;
    QList<TBookingExDrawingRegion> m_regions;
    TDateTime m_start, m_end;
};

// What a rebuild keeps.
struct TChartState
{
    int SortOrder = 4;
    TDateTime Start, End;
    QString TopRow, CurrentRow;
};

// A reason a booking is locked to its vehicle, with its colour on the chart.
struct TLockReason
{
    QString Id, Name;
    TColor Colour = clBlack;
};

// The twelve chart statuses with their captions and colours.
struct TChartStatuses
{
    static constexpr int Count = 12;
    static constexpr int Unknown = 8;
    static int StatusIndex(const QString& AStatus);
    static QString Status(int AIndex);
    static QString StatusCaption(int AIndex);
    static TColor StatusColor(const QString& AStatus);
    static TColor StatusTextColor(const QString& AStatus);
};

// Turns the chart tables into the planning board's rows (one per vehicle) and bars (the
// overlapping bookings of a row grouped), sorts the rows and keeps the view across rebuilds.
class TAllocationChartController : public QObject
{
    Q_OBJECT
public:
    // What the repeat timer does while it runs.
    enum TRepeatMode { rmNone, rmScrollLeft, rmScrollRight, rmZoomIn, rmZoomOut, rmHold };
    static constexpr int RepeatInterval = 50;
    static constexpr int RepeatDelay = 400;
    static constexpr int HoldMs = 200;

    explicit TAllocationChartController(QObject* AOwner = nullptr);
    ~TAllocationChartController() override;

    TgkCustomResourceAllocationChart* AllocationChart() const { return m_chart; }
    // The painter of the chart's settings, its events and the working day on the axis.
    void SetAllocationChart(TgkCustomResourceAllocationChart* AChart);
    void SetAllocationChart(TgkCustomResourceAllocationChart* AChart, const TCXSettings& ASettings);
    TCustomPainter* Painter() const { return m_painter.get(); }
    // The engine the chart follows (the process-wide one unless set before Activate).
    void SetEngine(TAllocationChartClient* AEngine) { m_engine = AEngine; }
    TAllocationChartClient* Engine() const;
    // The engine's tables to the data provider's bindings and to the chart.
    void BindEngineTables();
    // The first fill: the axis from today for 28 days, the engine's updates followed, the rows
    // sorted by group. Without a chart it raises.
    void Activate(const TDataProviderFilter& AFilter);
    // The tables whole from the server again, then a rebuild.
    void Refresh();
    bool IsPollMode();
    // The vehicles (rows passing their filter) and the bookings the chart is built from, given to
    // the data provider's bindings, through which every field is read.
    void SetTables(TDataSet* AVehicles, TDataSet* ABookings);

    // Rows and bars again, the view kept; an error is logged and the chart keeps what was built.
    void Rebuild();
    void BuildResources();
    void BuildAllocations();
    // 0 to 9; any other order leaves the rows as they are.
    void SetSortOrder(int AOrder);
    int SortOrder() const { return m_sortOrder; }
    TChartState SaveState() const;
    void RestoreState(const TChartState& AState);

    void ScrollLeftStep();
    void ScrollRightStep();
    void ZoomInStep();
    void ZoomOutStep();
    // A step at once, then every 50 ms until StopRepeat.
    void StartRepeat(TRepeatMode AMode);
    void StopRepeat();
    TRepeatMode RepeatMode() const { return m_repeatMode; }
    QTimer* RepeatTimer() { return &m_repeat; }

    // The planning board's mouse events.
    void ChartMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY);
    void ChartMouseMove(Qt::KeyboardModifiers AShift, int AX, int AY);
    void ChartMouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY);
    void BeginNewBooking();
    const TNewBookingData& NewBookingData() const { return m_new; }
    TPoint LastMousePoint() const { return m_lastMouse; }
    // The real time under a pointer x, through the working day on the axis.
    TDateTime ChartTimeAt(int AX) const;
    // The bookings of the row's vehicle covering the moment under AX, into ASource; false when none.
    bool BookingsAtPoint(TDataSource* ASource, TgkResource* AResource, int AX);
    // Forwarded to the data provider.
    void ShowBooking(const QString& ABookingNo);
    void ShowDailyDiary(TDateTime ADate);
    void ShowVehicle(const QString& ARegistration);
    bool CreateVehicleInspection(const QString& ARegistrationNo, const QString& ACurrentRegNo);
    // The colour of a special date; -1 for any other day.
    TColor IsSpecialDate(TDateTime ADate);
    void DrawLockReasonLegend(QImage& AImage);

    // The lock reasons of the lookup cache.
    static QList<TLockReason> LockReasons();
    // Black for an unknown reason.
    static TColor LockReasonColor(const QString& AId);
    static TColor LockReasonTextColor(const QString& AId);
    static QString LockReasonName(const QString& AId);
    // White on a dark colour (red, green and blue adding up to 384 at most), else black.
    static TColor TextColourOn(TColor AColour);

    QString StatusText() const { return m_statusText; }
    std::function<void(const QString&)> OnStatusChange;
    std::function<void(int)> OnFeedback;

    bool BestFit() const { return m_bestFit; }
    void SetBestFit(bool AValue) { m_bestFit = AValue; }
    bool Moving() const { return m_moving; }
    // Made on first use.
    TDataprovider* DataProvider();

    // The "&Move" of the window's list row: false when the booking is locked (and said so).
    bool StartMoveFromRow(TDataSet* ARow);
    void BeginMove();
    // No booking being moved any more.
    void CancelMove();
    const TBookingInfo* MovingBooking() const { return m_moved; }
    // The release of a move over a row (none: outside every row): the checks, then the move.
    // The move ends on every path, also when the call fails.
    void EndMove(TgkResource* ATarget);
    int Feedback() const { return m_feedback; }
    // An hour of 12 or later takes the evening time, an earlier one the morning time.
    static TDateTime SnapTime(TDateTime ATime, TDateTime AAM, TDateTime APM);
    TgkResource* CurrentResource() const;
    void SetCurrentResource(TgkResource* AResource);
    // The bar data of a booking by its O_BKVEH.
    TBookingInfo* BookingInfo(const QString& ABKVeh) const { return m_bookingInfos.value(ABKVeh); }
    static QString ResourceHint(const TVehicleResourceData& AVehicle);

private:
    void SetStatusText(const QString& AText);
    void RepeatTick();
    void HookChartEvents();
    void EndNewBookingDrawing();

    TBookingEx* BarFor(TgkResource* ARow, TDateTime AStart, TDateTime AEnd);

    // Not owned: the window's control outlives its controller.
    TgkCustomResourceAllocationChart* m_chart = nullptr;
    QPointer<QWidget> m_chartAlive;
    TDataSet* m_vehicles = nullptr;
    TDataSet* m_bookings = nullptr;
    QMap<QString, TBookingInfo*> m_bookingInfos;
    // The rows by name while a rebuild runs: the board's own search is linear.
    QHash<QString, TgkResource*> m_rows;
    double m_step = 0.5;
    int m_sortOrder = 4;
    QString m_currentRow;
    bool m_bestFit = false;
    bool m_moving = false;
    TBookingInfo* m_moved = nullptr;
    std::unique_ptr<TBookingInfo> m_movedFromList;
    int m_feedback = 0;
    TDataprovider* m_provider = nullptr;
    std::unique_ptr<TCustomPainter> m_painter;
    TAllocationChartClient* m_engine = nullptr;
    bool m_subscribed = false;
    QTimer m_repeat;
    TRepeatMode m_repeatMode = rmNone;
    TNewBookingData m_new;
    QElapsedTimer m_pressed;
    int m_downX = 0, m_downY = 0;
    bool m_leftDown = false;
    bool m_mouseBusy = false;
    TPoint m_lastMouse = NoPoint;
    QString m_statusText;
};
