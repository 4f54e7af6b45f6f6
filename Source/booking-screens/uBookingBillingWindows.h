#pragma once

#include "Source/booking/IBookingBillingWindows.h"

// The billing windows the booking engine opens: the due lists, the bookings to be converted to
// interim billing and the split-billing dialogs.
class TBookingBillingWindows : public IBookingBillingWindows
{
public:
    static TBookingBillingWindows* GetInstance();

    void ShowBookingsDueToBeBilled() override;
    void ShowBookingsLastBilledUpTo() override;
    void ShowBookingsToBeConverted() override;
    void ShowSplitBillingConfiguration(TCSBOOKING* ABooking,
                                       TSplitBillingBookingConfiguration* AConfiguration) override;
    int ConfirmSplitBillChargesSetup() override;
};
