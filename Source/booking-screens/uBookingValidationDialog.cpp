/*
 * Packs the conflict check's datasets and warning texts into the validation form's inputs, runs
 * the form and turns its modal result into a yes or no.
 */
#include "Source/booking-screens/uBookingValidationDialog.h"

#include "Source/booking-screens/UfrmBookingValidate.h"

TBookingValidationDialog* TBookingValidationDialog::GetInstance()
{
    static TBookingValidationDialog instance;
    return &instance;
}

bool TBookingValidationDialog::ShowBookingValidation(bool AExtension, TDataSet* AConflictingBookings,
                                                     TDataSet* AConditions, const QString& AExitWarnings,
                                                     const QString& AServiceWarnings, const QString& ABookingNo)
{
    TfrmBookingValidate::TInputs inputs;
    inputs.ValidationList = AConditions;
    inputs.ServicesText = AServiceWarnings;
    inputs.ExitText = AExitWarnings;
    inputs.BookingNo = ABookingNo;
    inputs.ConflictingBookings = AConflictingBookings;
    // Only mrOk gives true; every other result comes back to the caller as false.
    return TfrmBookingValidate::CreateValidation(AExtension, inputs)->ShowValidation() == mrOk;
}
