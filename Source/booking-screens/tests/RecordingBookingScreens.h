#pragma once

#include "BookingScreensStub.h"

#include "Source/booking/UCSBOOKING.h"

#include <QStringList>

// The booking screens of the tests, noting each booking the booking window is asked to show.
class TRecordingBookingScreens : public TBookingScreensStub
{
public:
    QStringList Shown;
    void ShowBookingWindow(TCSBOOKING* ABooking, TBookingFormStyle, bool) override
    {
        Shown.append(ABooking->BookingNo());
    }
};
