/*
 * Answers which stage of its life a booking is in, from the status text in its rows or from a text
 * the caller supplies. The static predicates fold their argument and compare it with a fixed list,
 * and the member forms feed them the current status. Groups may overlap, as pre-hire contains the
 * booked and the before-confirmation statuses.
 */
#include "Source/booking/uBookingStatusRules.h"

#include "Source/booking/uBookingRows.h"

#include <initializer_list>

namespace {

bool IsOneOf(const QString& AStatus, std::initializer_list<const char*> AStatuses)
{
    // Only the argument is folded, so the listed texts must be upper case and trimmed or they can
    // never match.
    const QString folded = TBookingStatusRules::Folded(AStatus);
    for (const char* s : AStatuses)
        if (folded == QLatin1String(s))
            return true;
    return false;
}

} // namespace

QString TBookingStatusRules::Status() const
{
    m_rows.CheckBookingOpen();
    return Folded(m_rows.BookingText(QStringLiteral("Status")));
}

bool TBookingStatusRules::IsTransfer() const
{
    return Folded(m_rows.BookingText(QStringLiteral("Status"))) == QLatin1String("TRANSFER");
}

bool TBookingStatusRules::IsCResBooking() const
{
    m_rows.CheckBookingOpen();
    return m_rows.BookingInt(QStringLiteral("CResBooking")) != 0;
}

bool TBookingStatusRules::IsEnquiry(const QString& AStatus)
{
    return IsOneOf(AStatus, {"ENQUIRY"});
}
bool TBookingStatusRules::IsCentral(const QString& AStatus)
{
    return IsOneOf(AStatus, {"CENTRAL"});
}
bool TBookingStatusRules::IsBooked(const QString& AStatus)
{
    return IsOneOf(AStatus, {"BOOKING", "OVERDUE_PU"});
}
bool TBookingStatusRules::IsCheckingOut(const QString& AStatus)
{
    return IsOneOf(AStatus, {"CHECKING OUT"});
}

bool TBookingStatusRules::IsPreHire(const QString& AStatus)
{
    return IsOneOf(AStatus, {"ENQUIRY", "BOOKING", "OVERDUE_PU", "UNCONFIRMED", "CENTRAL"});
}

bool TBookingStatusRules::IsBeforeConfirmation(const QString& AStatus)
{
    // These are the pre-hire statuses without BOOKING and OVERDUE_PU.
    return IsOneOf(AStatus, {"ENQUIRY", "UNCONFIRMED", "CENTRAL"});
}

bool TBookingStatusRules::IsDuringHire(const QString& AStatus)
{
    return IsOneOf(AStatus, {"ON HIRE", "OVERDUE_CI"});
}

bool TBookingStatusRules::IsAfterHire(const QString& AStatus)
{
    return IsOneOf(AStatus, {"RETURNED", "CHECKED IN", "TRANSFER", "FINALISED"});
}
