/*
 * Holds one bar's range, colour, shape and selection, and tells the row it sits on about changes
 * to them. m_resource is that row, or null while the bar is detached, and then the setters only
 * store. New values are stored before anyone is told, so listeners read the new state. Selection
 * goes straight to the chart, which keeps the list of selected bars.
 */
#include "planningboard/GkResourceAllocation.h"

#include "planningboard/GkResource.h"
#include "planningboard/GkResourceAllocationChart.h"

#include <QObject>

TgkResourceAllocation::TgkResourceAllocation(TDateTime AStartAt, TDateTime AEndAt, TColor AColor,
                                             TgkAllocationShape AShape)
    : m_startAt(AStartAt), m_endAt(AEndAt), m_color(AColor), m_shape(AShape)
{}

TgkResourceAllocation::~TgkResourceAllocation()
{
    // In a destructor this runs this class's Detach, even if a subclass overrides it.
    Detach();
    if (m_ownsData)
        delete m_data;
}

void TgkResourceAllocation::Detach()
{
    if (!m_resource)
        return;
    TgkResource* resource = m_resource;
    // The chart lets go first, while Resource() still names the row.
    if (resource->m_chart)
        resource->m_chart->ForgetAllocation(this);
    if (!resource->m_clearing)
        resource->Forget(this);
    m_resource = nullptr;
}

void TgkResourceAllocation::SetTimes(TDateTime AStartAt, TDateTime AEndAt)
{
    // Negated so that NaN is refused along with equal or reversed times. Both checks precede the
    // stores, so a raise leaves the old range.
    if (!(double(AStartAt) < double(AEndAt)))
        throw EgkBadValueException(QStringLiteral("EndAt must be after StartAt"));
    if (m_resource && !m_resource->TimeRangeAvailable(this, AStartAt, AEndAt))
        throw EgkBadValueException(QStringLiteral("Specified time range is not available."));
    m_startAt = AStartAt;
    m_endAt = AEndAt;
    if (m_resource)
        m_resource->MarkUnsorted();
    DataChanged();
}

void TgkResourceAllocation::SetColor(TColor Value)
{
    if (m_color == Value)
        return;
    m_color = Value;
    DataChanged();
}

void TgkResourceAllocation::SetShape(TgkAllocationShape Value)
{
    if (m_shape == Value)
        return;
    m_shape = Value;
    DataChanged();
}

void TgkResourceAllocation::SetSelected(bool Value)
{
    if (m_selected == Value)
        return;
    m_selected = Value;
    if (m_resource && m_resource->m_chart)
        m_resource->m_chart->AllocationSelectedChanged(this);
}

void TgkResourceAllocation::SetDragState(bool ADragging, TDateTime AStart, TDateTime AEnd, TgkResource* AResource)
{
    m_dragging = ADragging;
    m_proposedStartAt = AStart;
    m_proposedEndAt = AEnd;
    m_proposedResource = AResource;
}

void TgkResourceAllocation::Changed()
{
    if (m_resource)
        m_resource->Changed();
}

void TgkResourceAllocation::DataChanged()
{
    if (m_resource)
        m_resource->DataChanged();
}
