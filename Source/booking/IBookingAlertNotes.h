#pragma once

#include <QString>

// The notes marked to alert on entering a booking, for the booking, its hirer and its vehicle.
// Registered in the composition root by the shared records.
class IBookingAlertNotes
{
public:
    virtual ~IBookingAlertNotes() = default;
    // Pops the alert notes up; nothing when there are none.
    virtual void ShowBookingAlertNotes(const QString& ABookingNo, const QString& AClientNo,
                                       const QString& ARegistrationNo) = 0;
};
