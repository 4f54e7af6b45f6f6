#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

struct TSchedulerEvent
{
    QString Id;
    QDateTime Start;
    QDateTime Finish;
    QString Caption;
    QString Location;
    QString Message;
    QString ResourceId;
    QColor LabelColor;
    int EventType = 0;
    int Options = 0;
    QVariantMap CustomFields;
};

struct TSchedulerResource
{
    QString Id;
    QString Name;
    bool Visible = true;
};

// The events and resources a scheduler shows; edits change only this copy.
class TSchedulerStorage : public QObject
{
    Q_OBJECT
public:
    explicit TSchedulerStorage(QObject* parent = nullptr);

    void SetResources(const QVector<TSchedulerResource>& resources);
    const QVector<TSchedulerResource>& Resources() const { return m_resources; }
    void SetResourceVisible(const QString& id, bool visible);
    QVector<TSchedulerResource> VisibleResources() const;

    void SetCustomFieldNames(const QStringList& names) { m_customFields = names; }
    const QStringList& CustomFieldNames() const { return m_customFields; }

    void SetEvents(const QVector<TSchedulerEvent>& events);
    const QVector<TSchedulerEvent>& Events() const { return m_events; }
    // -1 when no event has the id.
    int IndexOf(const QString& id) const;
    // Adds the event, or replaces the one with its id.
    void Put(const TSchedulerEvent& event);
    // Events meeting [from, to) on the resource (any resource when empty), by start.
    QVector<TSchedulerEvent> EventsIn(const QDateTime& from, const QDateTime& to,
                                      const QString& resourceId = QString()) const;

    // Intersection off: an event may not overlap another on its resource.
    void SetAllowIntersection(bool allow) { m_allowIntersection = allow; }
    bool AllowIntersection() const { return m_allowIntersection; }
    // Sharing off: an event keeps its resource when moved.
    void SetAllowSharing(bool allow) { m_allowSharing = allow; }
    bool AllowSharing() const { return m_allowSharing; }
    // Moves the event to start at newStart (same length) on newResource; false when refused.
    bool MoveEvent(const QString& id, const QDateTime& newStart, const QString& newResource);
    bool ResizeEvent(const QString& id, const QDateTime& newFinish);

signals:
    void Changed();

private:
    bool Fits(const TSchedulerEvent& candidate) const;

    QVector<TSchedulerResource> m_resources;
    QVector<TSchedulerEvent> m_events;
    QStringList m_customFields;
    bool m_allowIntersection = true;
    bool m_allowSharing = true;
};
