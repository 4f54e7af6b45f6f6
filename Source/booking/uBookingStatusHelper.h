#pragma once

#include <QString>

// The status groups on a status text as stored (no trimming, no case folding). Unlike the
// booking module's predicates, CHECKING OUT counts as booked and before the hire.
class TBookingStatusHelper
{
public:
    // BOOKING, OVERDUE_PU or CHECKING OUT.
    static bool IsBookedStatus(const QString& AStatus);
    // ENQUIRY, UNCONFIRMED, CENTRAL or a booked status.
    static bool IsPreHireStatus(const QString& AStatus);
};
