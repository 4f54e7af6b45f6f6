#include "Source/booking/UCSBOOKING.h"

#include "middleware/mwClientQuery.h"

#include <initializer_list>

namespace {

bool IsOneOf(const QString& AStatus, std::initializer_list<const char*> AStatuses)
{
    for (const char* s : AStatuses)
        if (AStatus == QLatin1String(s)) return true;
    return false;
}

}  // namespace

QString TCSBOOKING::GetStatus()
{
    CheckBookingOpen();
    return BookingText(QStringLiteral("Status")).trimmed().toUpper();
}

bool TCSBOOKING::GetStatusIsEnquiry() { return GetStatus() == QLatin1String("ENQUIRY"); }
bool TCSBOOKING::GetStatusIsCentral() { return GetStatus() == QLatin1String("CENTRAL"); }
bool TCSBOOKING::GetStatusIsBooked() { return IsOneOf(GetStatus(), {"BOOKING", "OVERDUE_PU"}); }
bool TCSBOOKING::GetStatusIsCheckingOut() { return GetStatus() == QLatin1String("CHECKING OUT"); }

bool TCSBOOKING::GetStatusIsPreHire()
{
    return IsOneOf(GetStatus(), {"ENQUIRY", "BOOKING", "OVERDUE_PU", "UNCONFIRMED", "CENTRAL"});
}

bool TCSBOOKING::GetStatusIsBeforeConfirmation() { return IsOneOf(GetStatus(), {"ENQUIRY", "UNCONFIRMED", "CENTRAL"}); }
bool TCSBOOKING::GetStatusIsDuringHire() { return IsOneOf(GetStatus(), {"ON HIRE", "OVERDUE_CI"}); }
bool TCSBOOKING::GetStatusIsAfterHire() { return IsOneOf(GetStatus(), {"RETURNED", "CHECKED IN", "TRANSFER", "FINALISED"}); }

bool TCSBOOKING::GetStatusIsTransfer()
{
    return BookingText(QStringLiteral("Status")).trimmed().toUpper() == QLatin1String("TRANSFER");
}

bool TCSBOOKING::GetIsCResBooking()
{
    CheckBookingOpen();
    return BookingInt(QStringLiteral("CResBooking")) != 0;
}
