/*
 * Answers questions about where a booking stands by handing them to the rules object in
 * m_statusRules. The unconfirmed test is the exception: it first checks that the booking is open,
 * then compares the status text here.
 */
#include "Source/booking/UCSBOOKING.h"

#include "Source/booking/uBookingStatusRules.h"

QString TCSBOOKING::GetStatus()
{
    return m_statusRules->Status();
}
bool TCSBOOKING::GetStatusIsEnquiry()
{
    return m_statusRules->IsEnquiry();
}
bool TCSBOOKING::GetStatusIsUnconfirmed()
{
    // A booking in ENQUIRY or CENTRAL counts as unconfirmed too. The match is exact, so a status
    // with different case or padding gives false.
    CheckBookingOpen();
    const QString status = GetStatus();
    return status == QLatin1String("ENQUIRY") || status == QLatin1String("UNCONFIRMED")
           || status == QLatin1String("CENTRAL");
}
bool TCSBOOKING::GetStatusIsCentral()
{
    return m_statusRules->IsCentral();
}
bool TCSBOOKING::GetStatusIsBooked()
{
    return m_statusRules->IsBooked();
}
bool TCSBOOKING::GetStatusIsCheckingOut()
{
    return m_statusRules->IsCheckingOut();
}
bool TCSBOOKING::GetStatusIsPreHire()
{
    return m_statusRules->IsPreHire();
}
bool TCSBOOKING::GetStatusIsBeforeConfirmation()
{
    return m_statusRules->IsBeforeConfirmation();
}
bool TCSBOOKING::GetStatusIsDuringHire()
{
    return m_statusRules->IsDuringHire();
}
bool TCSBOOKING::GetStatusIsAfterHire()
{
    return m_statusRules->IsAfterHire();
}
bool TCSBOOKING::GetStatusIsTransfer()
{
    return m_statusRules->IsTransfer();
}
bool TCSBOOKING::GetIsCResBooking()
{
    return m_statusRules->IsCResBooking();
}
