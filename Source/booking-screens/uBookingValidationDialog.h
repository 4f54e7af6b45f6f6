#pragma once

#include "Source/booking/IBookingValidationDialog.h"

// The booking validation windows as the booking engine's conflict check opens them.
class TBookingValidationDialog : public IBookingValidationDialog
{
public:
    static TBookingValidationDialog* GetInstance();

    bool ShowBookingValidation(bool AExtension, TDataSet* AConflictingBookings, TDataSet* AConditions,
                               const QString& AExitWarnings, const QString& AServiceWarnings,
                               const QString& ABookingNo) override;
};
