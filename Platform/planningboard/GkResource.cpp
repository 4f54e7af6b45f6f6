/*
 * Keeps one row of the planning board: its name, colour, shape and the list of bars on it. Changes
 * to the row or its bars end in DataChanged, which passes them to the chart if there is one, and
 * loops over many bars are bracketed by the chart's BeginUpdate and EndUpdate. The list is not
 * kept in time order: adding or inserting a bar only sets m_unsorted, and SortAllocations clears
 * it. The row deletes the bars still in its list when it is cleared or destroyed, so a bar must
 * leave the list before anything else owns it.
 */
#include "planningboard/GkResource.h"

#include "planningboard/GkResourceAllocation.h"
#include "planningboard/GkResourceAllocationChart.h"

#include "vcl/Rounding.h"
#include "vcl/ScopeExit.h"

#include <QObject>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Distances in whole milliseconds: a raw day fraction would let float noise decide a 1 ms tie.
qint64 Ms(double from, double to)
{
    return Round((to - from) * 86400000.0);
}

// Strictly inside (low, high) with more than 1 ms to each end.
bool StrictlyInside(double t, double low, double high)
{
    return Ms(low, t) > 1 && Ms(t, high) > 1;
}

} // namespace

bool TgkResource::RangesConflict(double s, double e, double bs, double be)
{
    // Equal ranges need their own test, since no end of one then lies strictly inside the other.
    if (std::llabs(Ms(bs, s)) <= 1 && std::llabs(Ms(be, e)) <= 1)
        return true;
    // Bars that merely touch are free: with 8:00-10:00 on the row, 10:00-12:00 passes because its
    // start is 0 ms from the other's end. An overlap of 1 ms still passes, one of 2 ms conflicts.
    return StrictlyInside(s, bs, be) || StrictlyInside(e, bs, be) || StrictlyInside(bs, s, e)
           || StrictlyInside(be, s, e);
}

TgkResource::TgkResource(TgkCustomResourceAllocationChart* AChart, const QString& AName, TColor AColor,
                         TgkAllocationShape AShape)
    : m_chart(AChart), m_name(AName), m_color(AColor), m_shape(AShape)
{}

TgkResource::~TgkResource()
{
    // The chart drops its references while the row still has its bars.
    Detach();
    Clear();
    if (m_ownsData)
        delete m_data;
}

void TgkResource::Detach()
{
    if (m_chart && !m_chart->m_clearing)
        m_chart->ForgetResource(this);
}

template <typename Each>
void TgkResource::UpdateAllocations(Each AEach)
{
    if (m_chart)
        m_chart->BeginUpdate();
    auto unlock = ScopeExit([this] {
        if (m_chart)
            m_chart->EndUpdate();
    });
    // AEach must not add or remove bars of this row, as that would invalidate the iteration.
    for (TgkResourceAllocation* a : m_allocations)
        AEach(a);
    DataChanged();
}

void TgkResource::SetName(const QString& Value)
{
    if (m_name == Value)
        return;
    m_name = Value;
    DataChanged();
}

void TgkResource::SetColor(TColor Value)
{
    if (m_color == Value)
        return;
    // The old colour is compared by value, so a bar explicitly given that same colour follows the
    // row too.
    const TColor old = m_color;
    m_color = Value;
    // Allocations still in the resource's old colour follow it; ones given their own keep it.
    UpdateAllocations([&](TgkResourceAllocation* a) {
        if (a->Color() == old)
            a->SetColor(Value);
    });
}

void TgkResource::SetShape(TgkAllocationShape Value)
{
    if (m_shape == Value)
        return;
    const TgkAllocationShape old = m_shape;
    m_shape = Value;
    UpdateAllocations([&](TgkResourceAllocation* a) {
        if (a->Shape() == old)
            a->SetShape(Value);
    });
}

TgkResourceAllocation* TgkResource::AddAllocation(TDateTime StartAt, TDateTime EndAt)
{
    if (m_chart)
        m_chart->BeginUpdate();
    auto unlock = ScopeExit([this] {
        if (m_chart)
            m_chart->EndUpdate();
    });
    auto allocation = std::make_unique<TgkResourceAllocation>(0, 0, m_color, m_shape);
    // The bar belongs to the row for the overlap test, but joins its list only once the times hold.
    allocation->m_resource = this;
    // If SetTimes throws, this runs before the unique_ptr deletes the bar, which then no longer
    // points at the row. On success release() has already emptied the pointer and the link stays.
    auto orphan = ScopeExit([&allocation] {
        if (allocation)
            allocation->m_resource = nullptr;
    });
    allocation->SetTimes(StartAt, EndAt);
    m_allocations.push_back(allocation.get());
    m_unsorted = true;
    DataChanged();
    return allocation.release();
}

TgkResourceAllocation* TgkResource::Allocations(int Index) const
{
    if (Index < 0 || Index >= int(m_allocations.size()))
        return nullptr;
    return m_allocations[size_t(Index)];
}

int TgkResource::IndexOfAllocation(const TgkResourceAllocation* Allocation) const
{
    const auto it = std::find(m_allocations.begin(), m_allocations.end(), Allocation);
    return it == m_allocations.end() ? -1 : int(it - m_allocations.begin());
}

void TgkResource::Clear()
{
    if (m_allocations.empty())
        return;
    m_clearing = true;
    auto done = ScopeExit([this] { m_clearing = false; });
    std::vector<TgkResourceAllocation*> bars;
    // The bars are deleted from a local list, so a removal from m_allocations meanwhile cannot
    // upset the loop.
    bars.swap(m_allocations);
    for (TgkResourceAllocation* a : bars)
        delete a; // each leaves the selection first
    DataChanged();
}

TgkResourceAllocation* TgkResource::AllocationAt(const TPoint& Point) const
{
    // Where bars overlap, the first in list order wins.
    for (TgkResourceAllocation* a : m_allocations) {
        if (a->DisplayRect() != NoRect && a->DisplayRect().Contains(Point))
            return a;
    }
    return nullptr;
}

TgkResourceAllocation* TgkResource::FirstAllocation() const
{
    TgkResourceAllocation* first = nullptr;
    for (TgkResourceAllocation* a : m_allocations) {
        if (!first || double(a->StartAt()) < double(first->StartAt()))
            first = a;
    }
    return first;
}

TgkResourceAllocation* TgkResource::LastAllocation() const
{
    // Goes by end, not start: of 8:00-17:00 and 9:00-10:00 the first is the last allocation.
    TgkResourceAllocation* last = nullptr;
    for (TgkResourceAllocation* a : m_allocations) {
        if (!last || double(a->EndAt()) > double(last->EndAt()))
            last = a;
    }
    return last;
}

bool TgkResource::TimeRangeAvailable(const TgkResourceAllocation* Except, TDateTime StartAt, TDateTime EndAt) const
{
    for (const TgkResourceAllocation* b : m_allocations) {
        if (b == Except)
            continue;
        double bs = b->StartAt();
        double be = b->EndAt();
        // A bar being dragged counts where it is proposed, not where it was; without a proposed
        // row it counts as staying here.
        if (b->Dragging()) {
            if (b->ProposedResource() && b->ProposedResource() != this)
                continue; // leaving this row
            bs = b->ProposedStartAt();
            be = b->ProposedEndAt();
        }
        if (RangesConflict(StartAt, EndAt, bs, be))
            return false;
    }
    return true;
}

TRect TgkResource::GetRowRect() const
{
    if (!m_chart)
        return TRect{NoRect.Left, m_top, NoRect.Right, m_bottom};
    const TRect& plot = m_chart->PlotRect();
    return TRect{plot.Left, m_top, plot.Right, m_bottom};
}

void TgkResource::InsertAllocation(TgkResourceAllocation* Allocation)
{
    if (!Allocation)
        return;
    // Forget takes the bar off its old row without a DataChanged, and none is sent here either, so
    // telling the chart is left to the caller.
    if (Allocation->m_resource && Allocation->m_resource != this)
        Allocation->m_resource->Forget(Allocation);
    if (IndexOfAllocation(Allocation) < 0)
        m_allocations.push_back(Allocation);
    Allocation->m_resource = this;
    m_unsorted = true;
}

void TgkResource::RemoveAllocation(TgkResourceAllocation* Allocation)
{
    if (!Allocation || Allocation->m_resource != this)
        return;
    Forget(Allocation);
    // The bar is not deleted; from here the row no longer owns it.
    Allocation->m_resource = nullptr;
    DataChanged();
}

void TgkResource::Forget(TgkResourceAllocation* Allocation)
{
    // Only the list changes; the bar's m_resource is left for the caller to set.
    const auto it = std::find(m_allocations.begin(), m_allocations.end(), Allocation);
    if (it != m_allocations.end())
        m_allocations.erase(it);
}

void TgkResource::SortAllocations()
{
    // Stable, so bars with equal starts keep their relative order.
    std::stable_sort(m_allocations.begin(), m_allocations.end(),
                     [](const TgkResourceAllocation* a, const TgkResourceAllocation* b) {
                         return double(a->StartAt()) < double(b->StartAt());
                     });
    m_unsorted = false;
}

void TgkResource::Changed()
{
    if (m_chart)
        m_chart->Redraw();
}

void TgkResource::DataChanged()
{
    if (m_chart)
        m_chart->DataChanged();
}
