/*
 * Sorts a status text into groups by exact comparison. The pre-hire test calls the booked one, so
 * a status added there counts in both.
 */
#include "Source/booking/uBookingStatusHelper.h"

bool TBookingStatusHelper::IsBookedStatus(const QString& AStatus)
{
    return AStatus == QLatin1String("BOOKING") || AStatus == QLatin1String("OVERDUE_PU")
           || AStatus == QLatin1String("CHECKING OUT");
}

bool TBookingStatusHelper::IsPreHireStatus(const QString& AStatus)
{
    return AStatus == QLatin1String("ENQUIRY") || AStatus == QLatin1String("UNCONFIRMED")
           || AStatus == QLatin1String("CENTRAL") || IsBookedStatus(AStatus);
}
