/*
 * Keeps the scheduler's resources and events in memory and emits Changed after storing an edit, so
 * that listeners can refresh. SetEvents and Put store what they get without an overlap check,
 * while MoveEvent and ResizeEvent build a changed copy and store it only if Fits accepts it. A
 * refused edit returns false, leaves the list as it was and emits nothing.
 */
#include "scheduler/SchedulerStorage.h"

#include <algorithm>

TSchedulerStorage::TSchedulerStorage(QObject* parent) : QObject(parent) {}

void TSchedulerStorage::SetResources(const QVector<TSchedulerResource>& resources)
{
    m_resources = resources;
    emit Changed();
}

void TSchedulerStorage::SetResourceVisible(const QString& id, bool visible)
{
    for (TSchedulerResource& r : m_resources)
        if (r.Id == id)
            r.Visible = visible;
    emit Changed();
}

QVector<TSchedulerResource> TSchedulerStorage::VisibleResources() const
{
    QVector<TSchedulerResource> out;
    for (const TSchedulerResource& r : m_resources)
        if (r.Visible)
            out.push_back(r);
    return out;
}

void TSchedulerStorage::SetEvents(const QVector<TSchedulerEvent>& events)
{
    m_events = events;
    emit Changed();
}

int TSchedulerStorage::IndexOf(const QString& id) const
{
    for (int i = 0; i < m_events.size(); ++i)
        if (m_events[i].Id == id)
            return i;
    return -1;
}

void TSchedulerStorage::Put(const TSchedulerEvent& event)
{
    const int i = IndexOf(event.Id);
    if (i < 0)
        m_events.push_back(event);
    else
        m_events[i] = event;
    emit Changed();
}

QVector<TSchedulerEvent> TSchedulerStorage::EventsIn(const QDateTime& from, const QDateTime& to,
                                                     const QString& resourceId) const
{
    QVector<TSchedulerEvent> out;
    for (const TSchedulerEvent& e : m_events) {
        if (!resourceId.isEmpty() && e.ResourceId != resourceId)
            continue;
        // A zero-length event still shows on its start.
        const QDateTime end = e.Finish > e.Start ? e.Finish : e.Start.addSecs(1);
        // Both ends are half-open: an event from 09:00 to 10:00 is left out of a range that starts
        // at 10:00.
        if (e.Start < to && end > from)
            out.push_back(e);
    }
    // A stable sort keeps events with equal starts in their stored order, so their sequence does
    // not vary between calls.
    std::stable_sort(out.begin(), out.end(),
                     [](const TSchedulerEvent& a, const TSchedulerEvent& b) { return a.Start < b.Start; });
    return out;
}

bool TSchedulerStorage::Fits(const TSchedulerEvent& candidate) const
{
    if (m_allowIntersection)
        return true;
    // Touching ends do not clash: 09:00 to 10:00 and 10:00 to 11:00 both fit. Skipping the
    // candidate's own id keeps an event from being blocked by its old position.
    for (const TSchedulerEvent& e : m_events)
        if (e.Id != candidate.Id && e.ResourceId == candidate.ResourceId && e.Start < candidate.Finish
            && candidate.Start < e.Finish)
            return false;
    return true;
}

bool TSchedulerStorage::MoveEvent(const QString& id, const QDateTime& newStart, const QString& newResource)
{
    const int i = IndexOf(id);
    if (i < 0 || !newStart.isValid())
        return false;
    TSchedulerEvent moved = m_events[i];
    if (!newResource.isEmpty() && newResource != moved.ResourceId) {
        if (!m_allowSharing)
            return false;
        moved.ResourceId = newResource;
    }
    // Measured before Start is overwritten: 09:00 to 10:30 is 5400 seconds, so a move to 14:00
    // finishes at 15:30.
    const qint64 length = moved.Start.secsTo(moved.Finish);
    moved.Start = newStart;
    moved.Finish = newStart.addSecs(length);
    if (!Fits(moved))
        return false;
    m_events[i] = moved;
    emit Changed();
    return true;
}

bool TSchedulerStorage::ResizeEvent(const QString& id, const QDateTime& newFinish)
{
    const int i = IndexOf(id);
    // Finish must stay after Start, so a resize cannot shrink an event to zero length.
    if (i < 0 || !newFinish.isValid() || newFinish <= m_events[i].Start)
        return false;
    TSchedulerEvent resized = m_events[i];
    resized.Finish = newFinish;
    if (!Fits(resized))
        return false;
    m_events[i] = resized;
    emit Changed();
    return true;
}
