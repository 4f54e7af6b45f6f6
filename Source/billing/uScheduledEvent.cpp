/*
 * Selects a named query on the object's own data provider, opens it with the event id as its one
 * parameter, and rethrows a failure as EScheduledEvent.
 */
#include "uScheduledEvent.h"

#include "Common/uQuorvelDataProvider.h"

void TScheduledEvent::LoadScheduledEventByScheduledEventID(const QString& AID)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        p->OpenWithParams(
            p->SelectDataset(QStringLiteral("TScheduledEventDataProvider.LoadScheduledEventByScheduledEventID"),
                             QString(), false),
            {AID});
    } catch (const Exception& e) {
        throw EScheduledEvent(QStringLiteral("Unable to load Scheduled Event: %1").arg(e.Message()));
    }
}
