#pragma once

#include "Source/billing/uScheduledEvent.h"
#include "vcl/Currency.h"

// A scheduled billing event with the interim bill made for it (the invoice columns of its
// loads come from the invoice whose SCHEDULED_EVENT_ID is the event).
class TInvoiceScheduledEvent : public TScheduledEvent
{
    Q_OBJECT
public:
    using TScheduledEvent::TScheduledEvent;

    // Numbered, or a component invoice.
    bool IsInvoiced() override;

    // EScheduledEvent "Unable to load Invoice Scheduled Events By Schedule ID "%s": %s".
    void LoadInvoiceScheduledEventsByScheduleID(const QString& AScheduleID);
    // EScheduledEvent "Unable to load Last Invoice Scheduled Events By Schedules Related Item ID "%s": %s".
    void LoadLastInvoiceScheduledEventByScheduleRelatedItemID(const QString& ARelatedItemID,
                                                              const QString& AScheduleType);

    Currency GetGrossTotal() { return Currency(GetFieldAsFloat(QStringLiteral("GrossTotal"))); }
    Currency GetNetTotal() { return Currency(GetFieldAsFloat(QStringLiteral("NetTotal"))); }
    QString GetInvoiceNo() { return GetFieldAsString(QStringLiteral("InvoiceNo")); }
    int GetInvoiceType() { return GetFieldAsInteger(QStringLiteral("Type")); }
};
