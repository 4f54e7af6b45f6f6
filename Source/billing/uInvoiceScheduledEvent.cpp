/*
 * Loads scheduled events together with their invoice columns and tells whether an event has been
 * billed. Both loads open a named query through the object's own data provider, so the getters and
 * IsInvoiced then read the current row of whichever load ran last.
 */
#include "Source/billing/uInvoiceScheduledEvent.h"

#include "Common/uQuorvelDataProvider.h"
#include "Source/billing/uInvoiceManager.h"

bool TInvoiceScheduledEvent::IsInvoiced()
{
    // A component invoice counts as invoiced even while its number is empty; other types need a
    // number.
    return !GetInvoiceNo().isEmpty() || GetInvoiceType() == itComponentInvoice;
}

void TInvoiceScheduledEvent::LoadInvoiceScheduledEventsByScheduleID(const QString& AScheduleID)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        // Parameters are passed by position, here just the schedule id.
        p->OpenWithParams(
            p->SelectDataset(QStringLiteral("TInvoiceScheduledEvent.LoadInvoiceScheduledEventsByScheduleID"), QString(),
                             false),
            {AScheduleID});
    } catch (const Exception& e) {
        throw EScheduledEvent(QStringLiteral("Unable to load Invoice Scheduled Events By Schedule ID \"%1\": %2")
                                  .arg(AScheduleID, e.Message()));
    }
}

void TInvoiceScheduledEvent::LoadLastInvoiceScheduledEventByScheduleRelatedItemID(const QString& ARelatedItemID,
                                                                                  const QString& AScheduleType)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        p->OpenWithParams(
            p->SelectDataset(
                QStringLiteral("TInvoiceScheduledEvent.LoadLastInvoiceScheduledEventByScheduleRelatedItemID"),
                QString(), false),
            {ARelatedItemID, AScheduleType});
    } catch (const Exception& e) {
        // Rethrown as EScheduledEvent with the item id, so callers handle one exception type for
        // both loads.
        throw EScheduledEvent(
            QStringLiteral("Unable to load Last Invoice Scheduled Events By Schedules Related Item ID \"%1\": %2")
                .arg(ARelatedItemID, e.Message()));
    }
}
