#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/qmExceptions.h"
#include "vcl/DateTime.h"

VCL_DECLARE_EXCEPTION(EScheduledEvent, EQuorvelBusinessObject)

// One run of a schedule; the invoice layer links an interim bill to it.
class TScheduledEvent : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("SCHEDULED_EVENT_ID"); }
    virtual bool IsInvoiced() { return true; }

    // EScheduledEvent "Unable to load Scheduled Event: %s".
    void LoadScheduledEventByScheduledEventID(const QString& AID);

    TDateTime GetScheduledEventDate() { return GetFieldAsDateTime(QStringLiteral("SCHEDULED_EVENT_DATE")); }
    QString GetRelatedItemID() { return GetFieldAsString(QStringLiteral("RELATED_ITEM_ID")); }
    void SetRelatedItemID(const QString& AValue) { SetFieldAsString(QStringLiteral("RELATED_ITEM_ID"), AValue); }
    void SetRelatedItemType(const QString& AValue) { SetFieldAsString(QStringLiteral("RELATED_ITEM_TYPE"), AValue); }
};
