#pragma once

#include <QString>

// The booking's entries to the insurance scheme; class functions only.
class TVISUIManager
{
public:
    TVISUIManager() = delete;
    // The end-of-cover window for the booking; returns once the cover ended, raises "Insurance
    // termination has been cancelled.  Check in has been cancelled." when it was left otherwise.
    static void TerminateInsurance(const QString& ABookingNo);
};
