/*
 * Opens the billing windows on behalf of the booking engine, with one short call for each. Most
 * windows are built, run and destroyed within that call, so nothing about them is kept between
 * calls.
 */
#include "Source/booking-screens/uBookingBillingWindows.h"

#include "Source/booking-screens/fBillingScheduleList.h"
#include "Source/booking-screens/fBookingInterimBillingEnabler.h"
#include "Source/booking-screens/fSplitBillingBookingConfiguration.h"

// The instance is created on first use and lives until the program ends; callers must not delete
// it.
TBookingBillingWindows* TBookingBillingWindows::GetInstance()
{
    static TBookingBillingWindows instance;
    return &instance;
}

void TBookingBillingWindows::ShowBookingsDueToBeBilled()
{
    TfrmBillingScheduleList().Execute();
}

void TBookingBillingWindows::ShowBookingsLastBilledUpTo()
{
    TfrmLastBilledUpToList().Execute();
}

void TBookingBillingWindows::ShowBookingsToBeConverted()
{
    TfrmBookingInterimBillingEnabler::Execute(nullptr);
}

void TBookingBillingWindows::ShowSplitBillingConfiguration(TCSBOOKING* ABooking,
                                                           TSplitBillingBookingConfiguration* AConfiguration)
{
    // The dialog is a temporary, destroyed when this statement ends.
    TfrmSplitBillingBookingConfiguration(ABooking).Execute(AConfiguration);
}

int TBookingBillingWindows::ConfirmSplitBillChargesSetup()
{
    return ConfirmSplitBillBookingChargesSetupCorrectly();
}
