#pragma once

#include <QString>

class TDataSet;

// The booking screens' validation dialogs of a check-out or an extension, registered in the
// composition root.
class IBookingValidationDialog
{
public:
    virtual ~IBookingValidationDialog() = default;
    // "Booking Validation Extension" with AExtension, else the check-out variant; true on OK.
    virtual bool ShowBookingValidation(bool AExtension, TDataSet* AConflictingBookings, TDataSet* AConditions,
                                       const QString& AExitWarnings, const QString& AServiceWarnings,
                                       const QString& ABookingNo) = 0;
};
