#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

VCL_DECLARE_EXCEPTION(EBookCresAction, EQuorvelBusinessObject)

// Rows of BOOK_CRES_ACTION: a central-reservation booking offered to a site and the site's
// answer, with the rejection reason's text as "reason".
class TBookCresAction : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("BOOKCRESID"); }
    // The booking's actions, the latest answer first. EBookCresAction "Unable to load
    // Central Reservation Actions: %s".
    void LoadByBooking(const QString& ABookingNo);

    QString GetComments() { return GetFieldAsString(QStringLiteral("COMMENTS")); }
    QString GetReason() { return GetFieldAsString(QStringLiteral("reason")); }
};
