/*
 * Drives an allocation chart on which vehicles are rows and bookings are bars. Table records pass
 * through the data provider's bindings into BuildResources and then BuildAllocations, which looks
 * rows up by registration; Rebuild repeats both when the engine's listener reports a change.
 * Overlapping bookings on a row share one bar, whose TBookingEx owns them and cuts the bar into
 * regions for drawing and hints. Mouse handlers and one repeat timer share state to scroll, zoom,
 * draw a new booking or finish a move. SetAllocationChart must come before Activate, and the
 * tables must be bound before rows can appear.
 */
#include "AllocationChart/uAllocationChartController.h"

#include "AllocationChart/UdmAllocChartVehicle.h"
#include "AllocationChart/uAllocationChartClient.h"
#include "AllocationChart/uCXSettings.h"
#include "AllocationChart/uCustomPainter.h"
#include "AllocationChart/uDailyDiaryUIHelper.h"
#include "AllocationChart/uDataProvider.h"
#include "AllocationChart/uPainterFactory.h"
#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "ui/Dialogs.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/FieldAccess.h"
#include "memtable/kbmMemTable.h"
#include "planningboard/GkResource.h"
#include "planningboard/GkResourceAllocation.h"
#include "planningboard/GkResourceAllocationChart.h"
#include "vcl/DateTimeFormat.h"

#include <QScopeGuard>
#include <QTime>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// One booking status: the key stored in the data, the caption shown to users, the fill colour in 0
// to 255 parts, and whether its text is white.
struct TStatusRow
{
    const char* Status;
    const char* Caption;
    int R, G, B;
    bool WhiteText;
};

// The row position is the status index used by the TChartStatuses methods. Because the constant
// Unknown is used directly as a row number, rows cannot be reordered or inserted without adjusting
// Count and Unknown with them.
const TStatusRow StatusTable[TChartStatuses::Count] = {
    {"UNCONFIRMED", "Unconfirmed", 255, 192, 192, false}, {"BOOKING", "Booking", 255, 255, 255, false},
    {"CHECKING OUT", "Checking Out", 255, 192, 128, false}, {"ON HIRE", "On Hire", 128, 255, 255, false},
    {"POSEXT", "Possible Ext", 255, 128, 0, true},          {"RETURNED", "Returned", 255, 128, 255, true},
    {"CHECKED IN", "Checked In", 128, 128, 128, true},      {"VOR", "VOR", 192, 64, 0, true},
    {"UNKNOWN", "Unknown", 192, 192, 0, false},             {"OUT_GROUP", "Out of Group", 173, 255, 47, false},
    {"OFF FLEET", "Off Fleet", 65, 65, 65, true},           {"READY", "Vehicle Ready", 255, 255, 0, false}};

// One millisecond as a fraction of a day, the unit TDateTime counts in. It serves as the tolerance
// when two times or ranges are compared after floating-point arithmetic.
constexpr double OneMs = 1.0 / 86400000.0;

// The date of ADate at the time of day written in ATime ("hh:nn" or "hh:nn:ss").
TDateTime At(const QVariant& ADate, const QString& ATime)
{
    // The floor drops any time of day already in the date field, so that ATime alone decides it.
    const double day = std::floor(ADate.value<TDateTime>().Value());
    QTime time = QTime::fromString(ATime.trimmed(), QStringLiteral("H:mm"));
    // The short form is tried first; a text with seconds fails there and is parsed again with the
    // longer pattern.
    if (!time.isValid())
        time = QTime::fromString(ATime.trimmed(), QStringLiteral("H:mm:ss"));
    // An empty or unreadable time counts as midnight. For example, "14:30" is 52,200,000 ms, which
    // divided by 86,400,000 gives about 0.6042 of a day.
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0;
    return TDateTime(day + fraction);
}

// Reads a field of the current record by name. A missing field and a null one both give an invalid
// QVariant, so Text turns them into an empty string and Integer into 0; callers cannot tell the
// two apart.
QVariant Value(TDataSet* ADataSet, const char* AField)
{
    TField* field = ADataSet->FindField(QString::fromLatin1(AField));
    return field && !field->IsNull() ? field->AsVariant() : QVariant();
}

QString Text(TDataSet* ADataSet, const char* AField)
{
    return Value(ADataSet, AField).toString();
}

int Integer(TDataSet* ADataSet, const char* AField)
{
    return Value(ADataSet, AField).toInt();
}

// Gives null for a null row and for a row whose data is absent or of another type, so callers have
// to test the result before using it.
TVehicleResourceData* VehicleOf(TgkResource* AResource)
{
    return AResource ? qobject_cast<TVehicleResourceData*>(AResource->Data()) : nullptr;
}

} // namespace

// ---------------------------------------------------------------- statuses

int TChartStatuses::StatusIndex(const QString& AStatus)
{
    // The comparison is exact and case-sensitive, which is why BuildAllocations trims and
    // upper-cases a booking's status when it loads it.
    for (int i = 0; i < Count; ++i)
        if (AStatus == QLatin1String(StatusTable[i].Status))
            return i;
    // A status outside the table falls back to the Unknown row, so the result can index
    // StatusTable without a further range check.
    return Unknown;
}

QString TChartStatuses::Status(int AIndex)
{
    // An index outside 0 to Count - 1 gives an empty string instead of reading past the table.
    return AIndex >= 0 && AIndex < Count ? QString::fromLatin1(StatusTable[AIndex].Status) : QString();
}

QString TChartStatuses::StatusCaption(int AIndex)
{
    return AIndex >= 0 && AIndex < Count ? QString::fromLatin1(StatusTable[AIndex].Caption) : QString();
}

TColor TChartStatuses::StatusColor(const QString& AStatus)
{
    const TStatusRow& row = StatusTable[StatusIndex(AStatus)];
    // Red goes in the lowest byte and blue in the third. CHECKING OUT, with parts 255, 192 and
    // 128, becomes 0x80C0FF.
    return TColor(row.R | (row.G << 8) | (row.B << 16));
}

TColor TChartStatuses::StatusTextColor(const QString& AStatus)
{
    return StatusTable[StatusIndex(AStatus)].WhiteText ? clWhite : clBlack;
}

// ---------------------------------------------------------------- bars

TBookingEx::TBookingEx(TgkResourceAllocation* AAllocation) : m_allocation(AAllocation)
{
    // Without an allocation the object still collects bookings and computes their span, but it has
    // no row to search for overlaps and no bar to resize.
    if (m_allocation) {
        m_start = m_allocation->StartAt();
        m_end = m_allocation->EndAt();
    }
}

// The bar owns its bookings. Pointers to them held elsewhere, such as the controller's
// m_bookingInfos and the regions' Booking, become invalid here.
TBookingEx::~TBookingEx()
{
    qDeleteAll(m_bookings);
}

// Takes ownership of the booking, then widens the bar, which may swallow neighbouring bars. With
// ARegions false the regions stay as they were, so a caller adding many bookings has to call
// CalcRegions itself once the last one is in.
void TBookingEx::AddBooking(std::unique_ptr<TBookingInfo> AInfo, bool ARegions)
{
    m_bookings.append(AInfo.release());
    Recalculate();
    if (ARegions)
        CalcRegions();
}

// Fits the bar to its bookings and merges in whatever other bars of the row it now overlaps, one
// per pass. Take bars over days 1 to 3 and 5 to 7 and a booking over days 2 to 6 added to the
// first: the first pass spans 1 to 6 and absorbs the second bar, the next spans 1 to 7 and finds
// no other. At least one booking must be present, as first() is read unchecked; AddBooking appends
// before calling.
void TBookingEx::Recalculate()
{
    TgkResource* row = m_allocation ? m_allocation->Resource() : nullptr;
    for (;;) {
        // Ordered by start and then by end, which also sets the order in which GetHint lists
        // several bookings. The sort is repeated on each pass because absorbed bookings are
        // appended at the back.
        std::stable_sort(m_bookings.begin(), m_bookings.end(), [](const TBookingInfo* A, const TBookingInfo* B) {
            return A->Start.Value() < B->Start.Value()
                   || (A->Start.Value() == B->Start.Value() && A->End.Value() < B->End.Value());
        });
        double start = m_bookings.first()->Start.Value();
        double end = m_bookings.first()->End.Value();
        for (const TBookingInfo* info : m_bookings) {
            start = std::min(start, info->Start.Value());
            end = std::max(end, info->End.Value());
        }
        m_start = TDateTime(start);
        m_end = TDateTime(end);
        TgkResourceAllocation* other = nullptr;
        // Looks for one overlapping bar at a time: absorbing it can widen the span, so the search
        // has to start again with the new limits.
        for (int i = 0; row && i < row->AllocationCount() && !other; ++i) {
            TgkResourceAllocation* bar = row->Allocations(i);
            if (bar != m_allocation
                && TgkResource::RangesConflict(start, end, bar->StartAt().Value(), bar->EndAt().Value()))
                other = bar;
        }
        if (!other) {
            if (!m_allocation)
                return;
            try {
                m_allocation->SetTimes(m_start, m_end);
            } catch (const std::exception&) {
                // An end not after the start: the bar keeps its times.
            }
            return;
        }
        if (auto* otherEx = qobject_cast<TBookingEx*>(other->Data())) {
            m_bookings.append(otherEx->m_bookings);
            // The list is emptied before the other bar goes, because that bar's TBookingEx would
            // otherwise delete the bookings just taken over. The booking objects themselves stay
            // at the same address, so pointers to them survive the merge.
            otherEx->m_bookings.clear();
        }
        delete other;
    }
}

// Divides the bar into Slots equal parts, counts how many bookings cover each part and joins
// neighbouring parts of equal depth into regions. Two bookings over slots 0 to 5 and 4 to 9 give
// depth 1 for 0 to 3, depth 2 for 4 to 5 and depth 1 for 6 to 9. It relies on m_start and m_end,
// so Recalculate has to run first.
void TBookingEx::CalcRegions()
{
    m_regions.clear();
    if (m_bookings.isEmpty())
        return;
    const double start = m_start.Value();
    const double width = (m_end.Value() - start) / Slots;
    const auto slotOf = [&](TDateTime ATime) {
        // A bar without length would lead to a division by zero; everything then falls into slot
        // 0.
        if (width <= 0)
            return 0;
        // The bar's own end divides out to Slots, one past the last index, and is clamped back to
        // the last slot.
        return std::clamp(int(std::trunc((ATime.Value() - start) / width)), 0, Slots - 1);
    };
    std::array<quint8, Slots> depth{};
    // Both end slots are counted, so a booking that covers just part of a slot fills it. The depth
    // stops at MaxDepth however many bookings are stacked.
    for (const TBookingInfo* info : m_bookings)
        for (int s = slotOf(info->Start); s <= slotOf(info->End); ++s)
            depth[s] = quint8(std::min(MaxDepth, depth[s] + 1));
    int first = 0;
    // Runs one step past the last slot so that the final region is closed by the same code as the
    // others; the test on s keeps depth[s] from being read there.
    for (int s = 1; s <= Slots; ++s) {
        if (s < Slots && depth[s] == depth[first])
            continue;
        TBookingExDrawingRegion region;
        region.Depth = depth[first];
        region.FirstSlot = first;
        region.LastSlot = s - 1;
        region.Start = TDateTime(first == 0 ? start : start + first * width);
        // The last region takes the bar's exact end rather than a sum of widths, which could miss
        // it by a rounding error.
        region.End = TDateTime(s == Slots ? m_end.Value() : start + s * width);
        m_regions.append(region);
        first = s;
    }
    for (TBookingExDrawingRegion& region : m_regions) {
        // Regions no booking covers keep an empty status and no booking.
        if (region.Depth == 0)
            continue;
        for (const TBookingInfo* info : m_bookings) {
            // Overlap is judged in slots, with the same rounding as the depth count, so a booking
            // counted in a region is also found for it.
            if (slotOf(info->End) < region.FirstSlot || slotOf(info->Start) > region.LastSlot)
                continue;
            if (region.Status.isEmpty()) {
                region.Status = info->Status;
                // With a depth of 1 the region can point at its one booking, and the search ends.
                // Deeper regions go on comparing statuses and get no booking.
                if (region.Depth == 1) {
                    region.Booking = info;
                    break;
                }
            } else if (region.Status != info->Status) {
                // Bookings with differing statuses share the neutral UNKNOWN colour; once one
                // differs, the rest cannot change that.
                region.Status = QStringLiteral("UNKNOWN");
                break;
            }
        }
    }
}

// Builds the hint text for one booking, its lines separated by carriage returns. Optional lines
// appear just when they have content, and the site lines when a site differs from ACurrentSite.
QString TBookingEx::BookingHint(const TBookingInfo& AInfo, const QString& ACurrentSite)
{
    QStringList lines;
    lines << AInfo.ClientName;
    lines << QStringLiteral("Pickup %1, Return %2").arg(DateTimeToStr(AInfo.Start), DateTimeToStr(AInfo.End));
    if (!AInfo.BookingNo.isEmpty())
        lines << QStringLiteral("Booking No: ") + AInfo.BookingNo;
    if (!AInfo.Status.isEmpty()) {
        QString status = AInfo.Status;
        if (status == u"OUT_GROUP")
            status = QStringLiteral("Out of Group");
        else if (status == u"POSEXT" || status == u"POSX")
            status = QStringLiteral("Possible Extension");
        // A vehicle off the road overrides the booking's own status in the text, so a BOOKING on a
        // VOR vehicle reads as VOR. This applies within the status line, which a booking with an
        // empty status does not get.
        if (AInfo.Status == u"VOR" || (AInfo.Vehicle && AInfo.Vehicle->Status == u"VOR"))
            status = QStringLiteral("VOR - Vehicle Off Road");
        lines << QStringLiteral("Status: ") + status;
    }
    if (const QString reason = TAllocationChartController::LockReasonName(AInfo.LockReasonId); !reason.isEmpty())
        lines << QStringLiteral("Lock Reason: ") + reason;
    QStringList sites;
    if (AInfo.PickUpSite != ACurrentSite)
        sites << QStringLiteral("Pickup site: ") + AInfo.PickUpSite;
    if (AInfo.ReturnSite != ACurrentSite)
        sites << QStringLiteral("Return site: ") + AInfo.ReturnSite;
    if (!sites.isEmpty())
        lines << sites.join(QStringLiteral(", "));
    if (!AInfo.ContactPhone.isEmpty())
        lines << QStringLiteral("Phone: ") + AInfo.ContactPhone + AInfo.ContactExt;
    else if (!AInfo.ContactExt.isEmpty())
        lines << AInfo.ContactExt;
    // The mileage line is a warning for a predicted mileage above the expected one. An expected
    // mileage of 0 counts as not given: 500 expected and 800 predicted shows the line, 0 and 800
    // does not.
    if (AInfo.ExpectedMileage > 0 && AInfo.ExpectedMileage < AInfo.PredictedMileage)
        lines << QStringLiteral("Expected Mileage: %1; Predicted Mileage: %2")
                     .arg(AInfo.ExpectedMileage)
                     .arg(AInfo.PredictedMileage);
    return lines.join(u'\r');
}

// A bar with a single booking gives its hint whatever the time. With several, those running at
// ATime are listed, both ends included, and the result is empty if ATime falls on none of them.
QString TBookingEx::GetHint(TDateTime ATime, const QString& ACurrentSite) const
{
    if (m_bookings.size() == 1)
        return BookingHint(*m_bookings.first(), ACurrentSite);
    QStringList parts;
    for (const TBookingInfo* info : m_bookings)
        if (info->Start.Value() <= ATime.Value() && ATime.Value() <= info->End.Value())
            parts << BookingHint(*info, ACurrentSite) + QStringLiteral("\r---------------------------------------\r");
    return parts.join(u'\r');
}

// ---------------------------------------------------------------- controller

TAllocationChartController::TAllocationChartController(QObject* AOwner) : QObject(AOwner)
{
    setObjectName(QStringLiteral("RACController"));
    m_repeat.setInterval(RepeatInterval);
    // The one timer serves both the repeated scroll and zoom steps and the wait for a held press;
    // m_repeatMode tells RepeatTick which it is. It stays idle until StartRepeat.
    connect(&m_repeat, &QTimer::timeout, this, &TAllocationChartController::RepeatTick);
}

TAllocationChartController::~TAllocationChartController()
{
    m_repeat.stop();
    if (m_subscribed) {
        TAllocationChartClient* engine = Engine();
        // The listener captures this controller, so it is removed before unsubscribing and before
        // the members go.
        engine->SetListener({});
        // An exception must not leave a destructor, so a failed unsubscribe is logged and the
        // teardown goes on.
        try {
            engine->Unsubscribe();
        } catch (const std::exception& e) {
            TQuorvelLogger::GetLogger()->Error(QStringLiteral("Allocation chart unsubscribe: ")
                                               + QString::fromUtf8(e.what()));
        }
    }
    if (m_chartAlive) {
        // The chart may outlive its controller: it no longer calls into it.
        m_chart->OnMouseDown = nullptr;
        m_chart->OnMouseUp = nullptr;
        m_chart->OnMouseMove = nullptr;
        m_chart->OnAdjustPlotRect = nullptr;
        m_chart->OnAllocationAutoHint = nullptr;
        m_chart->OnDrawProgress = nullptr;
        m_chart->OnOwnerDrawAllocation = nullptr;
        m_chart->OnOwnerDrawResourceName = nullptr;
        m_chart->OnDrawDateLine = nullptr;
        m_chart->OnResourceNameAutoHint = nullptr;
    }
}

// Loads the stored settings just when there is a chart to apply them to; a null chart gets default
// ones and detaches in the other overload.
void TAllocationChartController::SetAllocationChart(TgkCustomResourceAllocationChart* AChart)
{
    SetAllocationChart(AChart, AChart ? TCXSettings::Load() : TCXSettings());
}

// Makes a painter for the chart, hooks the events and copies the working-day settings into the
// chart's metrics. A null chart leaves the controller without painter or chart, a state the other
// methods test for.
void TAllocationChartController::SetAllocationChart(TgkCustomResourceAllocationChart* AChart,
                                                    const TCXSettings& ASettings)
{
    m_chart = AChart;
    m_chartAlive = AChart;
    m_painter.reset();
    if (!m_chart)
        return;
    m_painter = TPainterFactory::Make(m_chart, this, ASettings);
    // Comes after the painter is made, since the handlers capture the painter's address at this
    // moment.
    HookChartEvents();
    TgkDayMetrics* metrics = m_chart->DayMetrics();
    metrics->DayStart = ASettings.DayStart;
    metrics->DayEnd = ASettings.DayEnd;
    metrics->ProportionalDay = ASettings.ProportionalDay;
    metrics->PreDayHours = ASettings.PreDayHours;
    metrics->PostDayHours = ASettings.PostDayHours;
}

// Several handlers hold the raw painter pointer, so they fit just the painter that existed when
// they were set. Replacing m_painter means hooking again.
void TAllocationChartController::HookChartEvents()
{
    TCustomPainter* painter = m_painter.get();
    m_chart->OnAdjustPlotRect = [painter](QObject*, QPainter* ACanvas, TRect& ARect) {
        painter->AdjustPlotRect(ACanvas, ARect);
    };
    m_chart->OnAllocationAutoHint = [this](QObject*, TgkResource*, TgkResourceAllocation* AAllocation, TDateTime,
                                           TDateTime, TgkResource*, QString& AHint) {
        // The chart's own time arguments are left unused; the time comes from the last mouse
        // position, which ChartMouseMove and ChartMouseDown record.
        m_painter->AllocationAutoHint(AHint, ChartTimeAt(m_lastMouse.X), AAllocation);
    };
    m_chart->OnDrawProgress = [painter](QObject*, QPainter* ACanvas, const TRect& ARect, TgkDrawProgress AStage) {
        painter->DrawProgress(ACanvas, AStage, ARect);
    };
    m_chart->OnOwnerDrawAllocation = [painter](QObject*, TgkResource* AResource, TgkResourceAllocation* AAllocation,
                                               QPainter* ACanvas, const TRect& ARect) {
        painter->OwnerDrawAllocation(AResource, AAllocation, ACanvas, ARect);
    };
    m_chart->OnOwnerDrawResourceName = [painter](QObject*, TgkResource* AResource, QPainter* ACanvas,
                                                 const TRect& ARect) {
        painter->OwnerDrawResourceName(AResource, ACanvas, ARect);
    };
    m_chart->OnDrawDateLine = [painter](QObject*, TDateTime&) { painter->DrawDateLine(Date()); };
    m_chart->OnResourceNameAutoHint = [](QObject*, TgkResource* AResource, QString& AHint) {
        if (const TVehicleResourceData* vehicle = VehicleOf(AResource))
            AHint = ResourceHint(*vehicle);
    };
    m_chart->OnMouseDown = [this](QObject*, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY) {
        ChartMouseDown(AButton, AShift, AX, AY);
    };
    m_chart->OnMouseMove = [this](QObject*, Qt::KeyboardModifiers AShift, int AX, int AY) {
        ChartMouseMove(AShift, AX, AY);
    };
    m_chart->OnMouseUp = [this](QObject*, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY) {
        ChartMouseUp(AButton, AShift, AX, AY);
    };
}

// An engine set on this controller takes precedence over the shared client.
TAllocationChartClient* TAllocationChartController::Engine() const
{
    return m_engine ? m_engine : AllocationChartClient();
}

void TAllocationChartController::BindEngineTables()
{
    TAllocationChartClient* engine = Engine();
    SetTables(engine->VehicleTable(), engine->BookingTable());
}

// Sets up the view, subscribes and builds the first chart. It does not bind tables itself: the
// builds read those set earlier through SetTables or BindEngineTables, and add nothing if there
// are none or they are closed. Throws if no chart has been set.
void TAllocationChartController::Activate(const TDataProviderFilter& AFilter)
{
    if (!m_chart)
        throw Exception(QStringLiteral("The allocation chart controller has no chart"));
    // Drag scrolling is turned off because the controller uses a held left button for drawing a
    // new booking.
    m_chart->SetOptions(m_chart->Options().Without(racAllowDragScroll));
    const TDateTime today = Date();
    // The first view covers 28 days from today.
    m_chart->SetDateRange(today, TDateTime(today.Value() + 28));
    m_step = 0.5;
    TAllocationChartClient* engine = Engine();
    // The lock is held until the first build is done, so the tables are read under it. The guards
    // unwind in reverse: EndUpdate runs first and Unlock last, also when something throws.
    engine->Lock();
    const auto unlock = qScopeGuard([engine] { engine->Unlock(); });
    engine->SetListener([this](TAllocationChartClient*, TkbmMemTable*, TkbmMemTable*) { Rebuild(); });
    // Set before Subscribe, so that the destructor still removes the listener if subscribing
    // throws.
    m_subscribed = true;
    m_chart->BeginUpdate();
    const auto end = qScopeGuard([this] { m_chart->EndUpdate(); });
    m_chart->SetOptions(m_chart->Options()
                            .With(racOwnerDrawDateLabels)
                            .With(racOwnerDrawResourceNames)
                            .With(racOwnerDrawAllocations)
                            .With(racAutoHint));
    m_chart->SetShowHint(!(m_painter && m_painter->Settings().NoHints));
    m_chart->SetHintStyle(dtDateOnly);
    engine->Subscribe();
    DataProvider()->SetFilter(AFilter);
    BuildResources();
    BuildAllocations();
    SetSortOrder(4);
}

// Fetches the data and binds the tables under the lock, then releases it, because Rebuild takes
// its own lock once subscribed. During a move Rebuild returns at once, so the new data is not
// drawn then.
void TAllocationChartController::Refresh()
{
    TAllocationChartClient* engine = Engine();
    {
        engine->Lock();
        const auto unlock = qScopeGuard([engine] { engine->Unlock(); });
        engine->GetInitialData();
        BindEngineTables();
    }
    Rebuild();
}

bool TAllocationChartController::IsPollMode()
{
    return Engine()->IsPollMode();
}

// Besides keeping the tables it points the provider's field bindings at them, through which the
// build methods read each record.
void TAllocationChartController::SetTables(TDataSet* AVehicles, TDataSet* ABookings)
{
    m_vehicles = AVehicles;
    m_bookings = ABookings;
    DataProvider()->VehicleBinding()->SetDataset(AVehicles);
    DataProvider()->BookingBinding()->SetDataset(ABookings);
}

// Adds a row for each vehicle that has none yet. Rows already on the chart are indexed first, so
// they are kept as they are, and a registration that occurs twice in the table uses the first
// record.
void TAllocationChartController::BuildResources()
{
    m_rows.clear();
    if (!m_chart)
        return;
    for (int i = 0; i < m_chart->ResourceCount(); ++i)
        m_rows.insert(m_chart->Resources(i)->Name(), m_chart->Resources(i));
    if (!m_vehicles || !m_vehicles->Active())
        return;
    const TVehicleResourceBinding& v = *DataProvider()->VehicleBinding();
    for (m_vehicles->First(); !m_vehicles->Eof(); m_vehicles->Next()) {
        const QString registration = v.RegistrationNoBinding->AsText();
        if (m_rows.contains(registration))
            continue;
        TgkResource* row = m_chart->AddResource(registration, clBtnFace, asArrowLine);
        m_rows.insert(registration, row);
        auto* data = new TVehicleResourceData;
        data->GroupName = v.GroupNameBinding->AsText();
        data->CurrentSite = v.CurrentSiteIDBinding->AsText();
        data->BaseSite = v.BaseSiteIDBinding->AsText();
        data->Model = v.ModelBinding->AsText();
        data->Status = v.StatusBinding->AsText().trimmed();
        // These flag fields count as true at -1 exactly; a value of 1 would read as false.
        data->PoolCar = v.PoolCarBinding->AsInteger() == -1;
        data->CrossHire = v.CrossHireBinding->AsInteger() == -1;
        data->Prioritiser = v.PrioritiserBinding->AsInteger();
        data->OffFleetDate = v.OffFleetDateBinding->AsDateTime();
        data->OnFleetDate = v.OnFleetDateBinding->AsDateTime();
        data->RegistrationNo = registration;
        data->CurrentRegNo = v.CurrentRegistrationNoBinding->AsText();
        data->TrackerFitted = v.TrackerFittedBinding->AsInteger() == -1;
        row->SetData(data);
        // The row now owns the vehicle data, so pointers to it, such as a booking's Vehicle, last
        // no longer than the row.
        row->SetOwnsData(true);
    }
}

// Finds the first bar of the row that overlaps the times, or adds a new one. If the booking
// overlaps further bars too, AddBooking merges them through Recalculate. A bar found without data
// is given an empty TBookingEx, which the caller then fills.
TBookingEx* TAllocationChartController::BarFor(TgkResource* ARow, TDateTime AStart, TDateTime AEnd)
{
    for (int i = 0; i < ARow->AllocationCount(); ++i) {
        TgkResourceAllocation* bar = ARow->Allocations(i);
        if (TgkResource::RangesConflict(AStart.Value(), AEnd.Value(), bar->StartAt().Value(), bar->EndAt().Value())) {
            if (!bar->Data()) {
                bar->SetData(new TBookingEx(bar));
                bar->SetOwnsData(true);
            }
            return qobject_cast<TBookingEx*>(bar->Data());
        }
    }
    TgkResourceAllocation* bar = ARow->AddAllocation(AStart, AEnd);
    bar->SetData(new TBookingEx(bar));
    bar->SetOwnsData(true);
    return qobject_cast<TBookingEx*>(bar->Data());
}

// Places each booking record on its vehicle's row. Bookings are added to the bars already there,
// so a repeated build needs a cleared chart first, as Rebuild does. Rows have to exist beforehand:
// a booking whose registration matches none is skipped.
void TAllocationChartController::BuildAllocations()
{
    m_bookingInfos.clear();
    if (!m_chart || !m_bookings || !m_bookings->Active())
        return;
    // A differing count shows that the row index no longer matches the chart, so it is filled
    // again by name.
    if (m_rows.size() != m_chart->ResourceCount()) {
        m_rows.clear();
        for (int i = 0; i < m_chart->ResourceCount(); ++i)
            m_rows.insert(m_chart->Resources(i)->Name(), m_chart->Resources(i));
    }
    const TBookingBinding& b = *DataProvider()->BookingBinding();
    for (m_bookings->First(); !m_bookings->Eof(); m_bookings->Next()) {
        // In best-fit mode the suggested vehicle is tried first; if it is empty or has no row, the
        // booking goes to its allocated one.
        TgkResource* row = m_bestFit ? m_rows.value(b.BestFitRegistrationNoBinding->AsText()) : nullptr;
        if (!row)
            row = m_rows.value(b.RegistrationNoBinding->AsText());
        if (!row)
            continue;
        const TDateTime start = At(b.PickupDateBinding->Value(), b.PickupTimeBinding->AsText());
        const TDateTime end = At(b.ReturnDateBinding->Value(), b.ReturnTimeBinding->AsText());
        // Leaves out bookings that end before or at their start. Half a millisecond of slack keeps
        // rounding noise from passing as a real length.
        if (end.Value() <= start.Value() + OneMs / 2)
            continue;
        auto info = std::make_unique<TBookingInfo>();
        info->BKVeh = b.BkVeh->AsText();
        info->BookingNo = b.BookingNoBinding->AsText();
        info->ClientName = b.ClientNameBinding->AsText();
        info->Status = b.StatusBinding->AsText().trimmed().toUpper();
        info->Start = start;
        info->End = end;
        info->PickUpSite = b.PickupSiteBinding->AsText();
        info->ReturnSite = b.ReturnSiteBinding->AsText();
        info->RequiredGroup = b.RequiredGroupBinding->AsText();
        info->Vehicle = VehicleOf(row);
        // Here any value other than 0 means locked, unlike the vehicle flags, which need -1.
        info->Locked = b.LockedBinding->AsInteger() != 0;
        info->ContactPhone = b.ContactPhone->AsText();
        info->ContactExt = b.ContactExt->AsText();
        info->LockReasonId = b.LockReasonIDBinding->AsText();
        info->ExpectedMileage = b.ExpectedMileageBinding->AsInteger();
        info->PredictedMileage = b.PredictedMileageBinding->AsInteger();
        // The plain pointer is taken before ownership passes to the bar; the index by BKVeh refers
        // to the booking without owning it.
        TBookingInfo* kept = info.get();
        BarFor(row, start, end)->AddBooking(std::move(info), false);
        m_bookingInfos.insert(kept->BKVeh, kept);
    }
    // Regions are worked out once at the end, when the merging is over; doing so per booking would
    // redo the work for bars that still grow or vanish.
    for (int r = 0; r < m_chart->ResourceCount(); ++r) {
        TgkResource* row = m_chart->Resources(r);
        for (int i = 0; i < row->AllocationCount(); ++i)
            if (auto* bar = qobject_cast<TBookingEx*>(row->Allocations(i)->Data()))
                bar->CalcRegions();
    }
}

// Even orders sort upwards and odd ones downwards, with the key being half the order: name,
// current site, group, model, prioritiser. So 4 sorts by group upwards and 5 by group downwards.
// Any other number leaves the rows as they are but is still remembered, and the view returns to
// the top.
void TAllocationChartController::SetSortOrder(int AOrder)
{
    if (!m_chart)
        return;
    if (AOrder >= 0 && AOrder <= 9) {
        const bool descending = AOrder % 2 == 1;
        const int key = AOrder / 2;
        m_chart->SortResources(
            [key, descending](void*, TgkResource* A, TgkResource* B) {
                const TVehicleResourceData* a = VehicleOf(A);
                const TVehicleResourceData* b = VehicleOf(B);
                int result = 0;
                switch (key) {
                case 0: result = QString::compare(A->Name(), B->Name(), Qt::CaseInsensitive); break;
                case 1: result = a && b ? QString::compare(a->CurrentSite, b->CurrentSite, Qt::CaseInsensitive) : 0; break;
                case 2:
                    result = a && b ? QString::compare(a->GroupName, b->GroupName, Qt::CaseInsensitive) : 0;
                    // Vehicles of the same group, and rows without vehicle data, are ordered by
                    // name. The descending flag reverses this tie-break as well.
                    if (result == 0)
                        result = QString::compare(A->Name(), B->Name(), Qt::CaseInsensitive);
                    break;
                case 3: result = a && b ? QString::compare(a->Model, b->Model, Qt::CaseInsensitive) : 0; break;
                // Subtracting the two comparisons gives -1, 0 or 1 without the overflow that
                // subtracting the values could cause.
                default: result = a && b ? (a->Prioritiser > b->Prioritiser) - (a->Prioritiser < b->Prioritiser) : 0;
                }
                return descending ? -result : result;
            },
            nullptr);
    }
    m_chart->SetTopIndex(0);
    m_sortOrder = AOrder;
}

// The current row is kept by name and looked up on demand, since a rebuild replaces the row
// objects. Null means that no row is chosen or that it has gone.
TgkResource* TAllocationChartController::CurrentResource() const
{
    return m_chart && !m_currentRow.isEmpty() ? m_chart->FindResource(m_currentRow, true) : nullptr;
}

void TAllocationChartController::SetCurrentResource(TgkResource* AResource)
{
    m_currentRow = AResource ? AResource->Name() : QString();
}

// Records rows by name rather than by pointer, so that the state still applies after the chart has
// been cleared and filled with new objects.
TChartState TAllocationChartController::SaveState() const
{
    TChartState state;
    state.SortOrder = m_sortOrder;
    if (!m_chart)
        return state;
    state.Start = m_chart->StartAt();
    state.End = m_chart->EndAt();
    if (TgkResource* top = m_chart->TopResource())
        state.TopRow = top->Name();
    if (TgkResource* current = CurrentResource())
        state.CurrentRow = current->Name();
    return state;
}

void TAllocationChartController::RestoreState(const TChartState& AState)
{
    if (!m_chart)
        return;
    // A state without a valid range, such as one saved with no chart, leaves the present dates
    // alone.
    if (AState.End.Value() > AState.Start.Value())
        m_chart->SetDateRange(AState.Start, AState.End);
    // Sorting comes before the top row is restored, because SetSortOrder scrolls back to the first
    // row.
    SetSortOrder(AState.SortOrder);
    if (TgkResource* top = AState.TopRow.isEmpty() ? nullptr : m_chart->FindResource(AState.TopRow, true))
        m_chart->SetTopResource(top);
    m_currentRow = !AState.CurrentRow.isEmpty() && m_chart->FindResource(AState.CurrentRow, true) ? AState.CurrentRow
                                                                                                   : QString();
}

void TAllocationChartController::Rebuild()
{
    // A move holds a pointer to a booking owned by a bar, and Clear would delete it under the
    // move, so changes that arrive meanwhile are not drawn.
    if (m_moving || !m_chart)
        return;
    try {
        // The engine is locked just when this controller has subscribed; with tables supplied by
        // SetTables alone it is not touched.
        TAllocationChartClient* engine = m_subscribed ? Engine() : nullptr;
        if (engine)
            engine->Lock();
        const auto unlock = qScopeGuard([engine] {
            if (engine)
                engine->Unlock();
        });
        m_chart->BeginUpdate();
        const auto end = qScopeGuard([this] { m_chart->EndUpdate(); });
        // Has to be taken before Clear, which removes the rows whose names it records.
        const TChartState state = SaveState();
        // The two indexes hold plain pointers to objects the chart's rows and bars own, so they
        // are emptied along with it.
        m_bookingInfos.clear();
        m_chart->Clear();
        m_rows.clear();
        BuildResources();
        BuildAllocations();
        RestoreState(state);
    } catch (const std::exception& e) {
        // The chart keeps what was built; the cause goes to the log.
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("Allocation chart rebuild: ") + QString::fromUtf8(e.what()));
    }
}

// The step is in days, so 0.5 moves the view by 12 hours.
void TAllocationChartController::ScrollLeftStep()
{
    if (m_chart)
        m_chart->ShiftDateRange(-m_step);
}

void TAllocationChartController::ScrollRightStep()
{
    if (m_chart)
        m_chart->ShiftDateRange(m_step);
}

void TAllocationChartController::ZoomInStep()
{
    // Refuses a step that would leave less than half a day in view; the millisecond allows for
    // rounding. One day less 0.5 leaves 0.5 and is accepted, but a further step would leave 0 and
    // is not.
    if (m_chart && m_chart->EndAt().Value() - m_step - m_chart->StartAt().Value() >= 0.5 - OneMs)
        m_chart->SetDateRange(m_chart->StartAt(), TDateTime(m_chart->EndAt().Value() - m_step));
}

void TAllocationChartController::ZoomOutStep()
{
    // Zooming moves the end of the range and keeps its start, as in ZoomInStep.
    if (m_chart)
        m_chart->SetDateRange(m_chart->StartAt(), TDateTime(m_chart->EndAt().Value() + m_step));
}

// Builds the hint for a vehicle's row, starting with its registration and adding a line for each
// detail that is present.
QString TAllocationChartController::ResourceHint(const TVehicleResourceData& AVehicle)
{
    QString hint = AVehicle.RegistrationNo;
    if (!AVehicle.Status.isEmpty())
        hint += QStringLiteral("\rStatus: ") + (AVehicle.Status == u"POSX" ? QStringLiteral("Possible Extension") : AVehicle.Status);
    if (!AVehicle.Model.isEmpty())
        hint += QStringLiteral("\rModel: ") + AVehicle.Model;
    if (AVehicle.TrackerFitted)
        hint += QStringLiteral("\rTracker Fitted");
    return hint;
}

// ---------------------------------------------------------------- moving

TDataprovider* TAllocationChartController::DataProvider()
{
    if (!m_provider)
        m_provider = new TDataprovider(this);
    return m_provider;
}

// Moves a time to the start or the end of the working day on the same date: before noon it takes
// AAM, from noon on APM. With 08:00 and 18:00, a click at 10:15 becomes 08:00 and one at 12:00
// becomes 18:00. Just the time parts of AAM and APM count.
TDateTime TAllocationChartController::SnapTime(TDateTime ATime, TDateTime AAM, TDateTime APM)
{
    const double day = std::floor(ATime.Value());
    const bool afterNoon = ATime.Value() - day >= 0.5;
    const TDateTime time = afterNoon ? APM : AAM;
    return TDateTime(day + (time.Value() - std::floor(time.Value())));
}

// Setting m_moving also holds back Rebuild until the move ends.
void TAllocationChartController::BeginMove()
{
    m_moving = true;
    if (m_chart)
        m_chart->setCursor(Qt::PointingHandCursor);
}

void TAllocationChartController::CancelMove()
{
    m_moving = false;
    // m_moved may point into m_movedFromList, so it is cleared before that object is released.
    m_moved = nullptr;
    m_movedFromList.reset();
    if (m_chart)
        m_chart->unsetCursor();
}

// Starts moving the booking of a list's current record. If the booking has a bar, that bar's
// object is used; otherwise a temporary one is filled from the record. False means that nothing is
// being moved.
bool TAllocationChartController::StartMoveFromRow(TDataSet* ARow)
{
    if (!ARow || !ARow->Active() || ARow->IsEmpty())
        return false;
    // Ends an earlier move first, releasing its temporary booking and cursor.
    CancelMove();
    if (TBookingInfo* info = m_bookingInfos.value(Text(ARow, "BKVeh"))) {
        // A locked booking on the chart is refused here; for one taken from the list the lock is
        // recorded and EndMove refuses it.
        if (info->Locked) {
            MessageDlg(QStringLiteral("This vehicle has been locked and cannot be moved"), mtError, {mbOK});
            return false;
        }
        m_moved = info;
    } else {
        m_movedFromList = std::make_unique<TBookingInfo>();
        m_movedFromList->Start = At(Value(ARow, "PUDate"), Text(ARow, "PUTime"));
        m_movedFromList->End = At(Value(ARow, "ReturnDate"), Text(ARow, "ReturnTime"));
        m_movedFromList->BookingNo = Text(ARow, "BookingNo");
        m_movedFromList->Status = Text(ARow, "Status").trimmed().toUpper();
        m_movedFromList->BKVeh = Text(ARow, "BKVeh");
        m_movedFromList->RequiredGroup = Text(ARow, "Required Group");
        m_movedFromList->PickUpSite = Text(ARow, "PUSite");
        m_movedFromList->Locked = Integer(ARow, "Lock Allocated Reg No") != 0;
        // Marks a booking that has no bar. No vehicle is set on it either, so EndMove has no old
        // registration to pass on.
        m_movedFromList->FromList = true;
        m_moved = m_movedFromList.get();
    }
    BeginMove();
    return true;
}

// Finishes a move by dropping the booking on ATarget. The checks run in order, group confirmation,
// remote site, status and lock, and the first to fail ends the move without calling the provider.
// A null target simply ends it.
void TAllocationChartController::EndMove(TgkResource* ATarget)
{
    // Whatever happens below, the move ends and the chart rebuilds again.
    const auto ended = qScopeGuard([this] {
        // The painter needs the moved booking, so it is told before CancelMove clears the pointer
        // and frees a booking taken from the list.
        if (m_painter && m_moved)
            m_painter->EndMoveFeedback(*m_moved);
        m_feedback = 100;
        CancelMove();
        if (OnFeedback)
            OnFeedback(m_feedback);
    });
    if (!m_moving || !m_moved || !ATarget)
        return;
    // The reference stays valid throughout: m_moving remains set until the guard runs, which keeps
    // Rebuild from deleting the booking while a dialog is open.
    const TBookingInfo& booking = *m_moved;
    const TVehicleResourceData* target = VehicleOf(ATarget);
    // A target without vehicle data counts as having an empty group. Spaces around the names are
    // ignored, but upper and lower case are not.
    if ((target ? target->GroupName.trimmed() : QString()) != booking.RequiredGroup.trimmed()
        && !TdmAllocChartVehicle::ConfirmOtherGroup())
        return;
    const QString thisSite = GlobalCC() ? GlobalCC()->GetThisSiteID() : QString();
    // Applies when the setup option is on and the booking is picked up at another site; the user
    // must then be allowed to move it.
    if (QuorvelConfigManager()->SetupTableSettingsGroup()->GetLockRemoteMoveBooking() && booking.PickUpSite != thisSite
        && !TdmAllocChartVehicle::MayMoveRemote(booking.BookingNo, thisSite))
        return;
    static const QStringList movable = {QStringLiteral("OVERDUE_PU"), QStringLiteral("CHECKING OUT"),
                                        QStringLiteral("UNCONFIRMED"), QStringLiteral("BOOKING"),
                                        QStringLiteral("OUT_GROUP"),   QStringLiteral("POSEXT"), QStringLiteral("VOR")};
    if (!movable.contains(booking.Status)) {
        MessageDlg(QStringLiteral("Cannot move booking. Only Bookings, OverDue Pickups and Unconfirmed Bookings may be "
                                  "moved"),
                   mtError, {mbOK});
        return;
    }
    if (booking.Locked) {
        MessageDlg(QStringLiteral("This vehicle has been locked and cannot be moved"), mtError, {mbOK});
        return;
    }
    const TVehicleResourceData* old = booking.Vehicle;
    // A move the server refuses (another hire over the time, a vehicle off the fleet) is said.
    if (!DataProvider()->MoveBooking(booking.BKVeh, booking.BookingNo, old ? old->RegistrationNo : QString(),
                                     ATarget->Name(), old ? old->CurrentRegNo : QString(),
                                     target ? target->CurrentRegNo : QString()))
        TdmAllocChartVehicle::SayMoveFailed();
}

// ---------------------------------------------------------------- repeat, mouse and drawing

void TAllocationChartController::StartRepeat(TRepeatMode AMode)
{
    m_repeatMode = AMode;
    // A click makes one step; held, the steps follow every 50 ms after a first pause.
    m_repeat.setInterval(AMode == rmHold ? HoldMs : RepeatDelay);
    // Scroll and zoom act at once on the click. A hold must not, as it has to last before a
    // drawing begins.
    if (AMode != rmHold)
        RepeatTick();
    m_repeat.start();
}

// Does not stop the timer: the next tick finds rmNone, stops it and resets the step. Callers that
// need it to end at once stop the timer themselves first.
void TAllocationChartController::StopRepeat()
{
    m_repeatMode = rmNone;
    m_repeat.setInterval(RepeatInterval);
}

void TAllocationChartController::RepeatTick()
{
    switch (m_repeatMode) {
    case rmNone:
        m_repeat.stop();
        m_step = 0.5;
        return;
    case rmScrollLeft: ScrollLeftStep(); break;
    case rmScrollRight: ScrollRightStep(); break;
    case rmZoomIn: ZoomInStep(); break;
    case rmZoomOut: ZoomOutStep(); break;
    case rmHold:
        // A tick that comes before the press has lasted longer than HoldMs leaves the timer
        // running, so a later one tries again.
        if (m_pressed.isValid() && m_pressed.elapsed() > HoldMs) {
            m_repeat.stop();
            // The hold is over before the drawing starts, so that ChartMouseUp sees a finished
            // hold and accepts the new booking.
            m_repeatMode = rmNone;
            m_repeat.setInterval(RepeatInterval);
            BeginNewBooking();
        }
        return;
    }
    m_repeat.setInterval(RepeatInterval);
    // The step grows by 12 hours up to its ceiling of 12 hours.
    m_step = std::min(m_step + 0.5, 0.5);
}

TDateTime TAllocationChartController::ChartTimeAt(int AX) const
{
    // Without a chart the result is a default TDateTime, not an error.
    if (!m_chart)
        return TDateTime();
    return m_chart->XToDateTime(m_chart->MapPoint(TPoint{AX, 0}).X);
}

void TAllocationChartController::SetStatusText(const QString& AText)
{
    // Mouse moves call this constantly, so listeners are told just when the text has changed.
    if (AText == m_statusText)
        return;
    m_statusText = AText;
    if (OnStatusChange)
        OnStatusChange(m_statusText);
}

void TAllocationChartController::ChartMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX,
                                                int AY)
{
    Q_UNUSED(AShift);
    // The press time and button state are recorded even when the rest is skipped, since RepeatTick
    // and ChartMouseMove depend on them.
    m_pressed.start();
    m_lastMouse = TPoint{AX, AY};
    if (AButton == Qt::LeftButton)
        m_leftDown = true;
    // Keeps a second press from being handled while the first is still in progress, for instance
    // during the redraw; the guard clears the flag on every way out.
    if (m_mouseBusy || !m_chart)
        return;
    m_mouseBusy = true;
    const auto free = qScopeGuard([this] { m_mouseBusy = false; });
    TgkResource* row = m_chart->ResourceAtY(AY, true);
    SetCurrentResource(row);
    m_chart->Redraw();
    const TRect& plot = m_chart->PlotRect();
    // A hold that may become a new booking needs a single left press on a row inside the plot
    // area, with no move under way.
    if (AButton == Qt::LeftButton && !m_chart->PressIsDoubleClick() && !m_moving && plot != NoRect
        && plot.Contains(TPoint{AX, AY}) && row) {
        // The drawing starts where the button went down, not where the mouse is when the hold runs
        // out, so the position is kept for BeginNewBooking.
        m_downX = AX;
        m_downY = AY;
        StartRepeat(rmHold);
    }
}

void TAllocationChartController::BeginNewBooking()
{
    // The row is looked up again from the press position instead of being kept, since a rebuild
    // during the hold may have replaced it.
    TgkResource* row = m_chart ? m_chart->ResourceAtY(m_downY, true) : nullptr;
    if (!row)
        return;
    const TVehicleResourceData* vehicle = VehicleOf(row);
    m_new = TNewBookingData();
    m_new.Started = Now();
    m_new.Active = true;
    m_new.Resource = row;
    m_new.Registration = row->Name();
    if (vehicle) {
        m_new.Group = vehicle->GroupName;
        m_new.CurrentSite = vehicle->CurrentSite;
        m_new.CurrentRegistration = vehicle->CurrentRegNo;
    }
    // The range begins empty; ChartMouseMove extends its end as the mouse is dragged.
    m_new.Start = m_new.End = ChartTimeAt(m_downX);
    if (m_painter)
        m_painter->BeginNewBooking(m_new);
}

void TAllocationChartController::EndNewBookingDrawing()
{
    // The painter gets the data while it is still marked active and has its row; both are cleared
    // afterwards.
    if (m_painter)
        m_painter->EndNewBooking(m_new);
    SetStatusText(QString());
    m_new.Active = false;
    m_new.Resource = nullptr;
}

void TAllocationChartController::ChartMouseMove(Qt::KeyboardModifiers, int AX, int AY)
{
    m_lastMouse = TPoint{AX, AY};
    // A drawing still active with the button up is dropped here, which covers a release that this
    // controller was not told of.
    if (!m_leftDown) {
        if (m_new.Active)
            EndNewBookingDrawing();
        else
            SetStatusText(QString());
    } else if (m_new.Active) {
        m_new.End = ChartTimeAt(AX);
        if (m_painter)
            m_painter->UpdateNewBooking(m_new);
        const TDateTime am = m_painter ? m_painter->Settings().DayStart : TDateTime(8.0 / 24);
        const TDateTime pm = m_painter ? m_painter->Settings().DayEnd : TDateTime(18.0 / 24);
        // Shows the snapped times the booking would get, while m_new keeps the raw ones. With
        // 08:00 and 18:00, a drag from 10:15 to 14:00 the next day shows 08:00 to 18:00 of that
        // next day.
        SetStatusText(DateTimeToStr(SnapTime(m_new.Start, am, pm)) + QStringLiteral(" - ")
                      + DateTimeToStr(SnapTime(m_new.End, am, pm)));
    }
    if (m_moving && m_moved && m_painter)
        m_painter->MoveFeedback(*m_moved);
}

void TAllocationChartController::ChartMouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers, int AX, int AY)
{
    if (AButton == Qt::LeftButton)
        m_leftDown = false;
    // Read before StopRepeat resets the mode, because the branch below needs to know whether the
    // press was still waiting.
    const bool holding = m_repeatMode == rmHold;
    if (holding) {
        // Released before the hold ran out: no drawing begins.
        m_repeat.stop();
        StopRepeat();
    }
    if (!m_moving) {
        // A drag to the left or without length creates no booking and just ends the drawing.
        if (!holding && m_new.Active && m_new.Start.Value() < m_new.End.Value()) {
            const TDateTime am = m_painter ? m_painter->Settings().DayStart : TDateTime(8.0 / 24);
            const TDateTime pm = m_painter ? m_painter->Settings().DayEnd : TDateTime(18.0 / 24);
            // A separate copy goes to the provider, because EndNewBookingDrawing clears the active
            // flag and the row in m_new.
            TNewBookingData made = m_new;
            made.Start = SnapTime(m_new.Start, am, pm);
            made.End = SnapTime(m_new.End, am, pm);
            m_new = made;
            EndNewBookingDrawing();
            DataProvider()->CreateBooking(made);
            return;
        }
        EndNewBookingDrawing();
        return;
    }
    Q_UNUSED(AX);
    EndMove(m_chart ? m_chart->ResourceAtY(AY, true) : nullptr);
}

// Finds the bookings on a row at the moment under AX, passing the same time as start and end. Any
// pending hold or repeat is stopped first, so no drawing begins while the result is in use. A null
// row gives false.
bool TAllocationChartController::BookingsAtPoint(TDataSource* ASource, TgkResource* AResource, int AX)
{
    m_repeat.stop();
    StopRepeat();
    if (!AResource)
        return false;
    const TDateTime at = ChartTimeAt(AX);
    return DataProvider()->BookingsOnVehicle(ASource, AResource->Name(), at, at);
}

void TAllocationChartController::ShowBooking(const QString& ABookingNo)
{
    DataProvider()->ShowBooking(ABookingNo);
}

void TAllocationChartController::ShowDailyDiary(TDateTime ADate)
{
    DataProvider()->ShowDailyDiary(ADate);
}

void TAllocationChartController::ShowVehicle(const QString& ARegistration)
{
    DataProvider()->ShowVehicle(ARegistration);
}

// Passes an empty site when the global object does not exist.
bool TAllocationChartController::CreateVehicleInspection(const QString& ARegistrationNo, const QString& ACurrentRegNo)
{
    return TDailyDiaryUIHelper::CreateVehicleInspection(ARegistrationNo, ACurrentRegNo,
                                                        GlobalCC() ? GlobalCC()->GetThisSiteID() : QString());
}

TColor TAllocationChartController::IsSpecialDate(TDateTime ADate)
{
    return DataProvider()->SpecialDateColor(ADate);
}

// Without a painter the image is left unchanged.
void TAllocationChartController::DrawLockReasonLegend(QImage& AImage)
{
    if (m_painter)
        m_painter->DrawLockReasonLegend(AImage);
}

// Reads the reasons afresh on each call and moves the table's current record to the end in doing
// so. A missing or closed table gives an empty list, so the lookups below fall back to their
// defaults.
QList<TLockReason> TAllocationChartController::LockReasons()
{
    QList<TLockReason> reasons;
    TkbmMemTable* table = GlobalCC() ? GlobalCC()->mtLockReasons : nullptr;
    if (!table || !table->Active())
        return reasons;
    for (table->First(); !table->Eof(); table->Next())
        // The pick lists' empty first reason is no reason.
        if (!Text(table, "BOOKING_LOCK_REASON_ID").isEmpty())
            reasons << TLockReason{Text(table, "BOOKING_LOCK_REASON_ID"), Text(table, "REASON_NAME"),
                               TColor(Integer(table, "ALLOC_CHART_COLOUR"))};
    return reasons;
}

TColor TAllocationChartController::LockReasonColor(const QString& AId)
{
    for (const TLockReason& reason : LockReasons())
        if (reason.Id == AId)
            return reason.Colour;
    // An id that is not found gives black, for which TextColourOn then chooses white text.
    return clBlack;
}

// Picks white text for dark colours by adding the three colour parts, with 384 as the limit. Grey
// 128, 128, 128 adds up to 384 and gets white; 129 in each part makes 387 and gets black. Bits
// above the lowest 24 are masked off first.
TColor TAllocationChartController::TextColourOn(TColor AColour)
{
    const int rgb = int(AColour) & 0xFFFFFF;
    return (rgb & 0xFF) + ((rgb >> 8) & 0xFF) + ((rgb >> 16) & 0xFF) <= 384 ? clWhite : clBlack;
}

TColor TAllocationChartController::LockReasonTextColor(const QString& AId)
{
    return TextColourOn(LockReasonColor(AId));
}

// An empty id returns early, which spares bookings without a lock reason the walk through the
// table. An id that is not found also gives an empty name, and BookingHint then leaves the line
// out.
QString TAllocationChartController::LockReasonName(const QString& AId)
{
    if (AId.isEmpty())
        return QString();
    for (const TLockReason& reason : LockReasons())
        if (reason.Id == AId)
            return reason.Name;
    return QString();
}
