#pragma once

class TCSBOOKING;
class TSplitBillingBookingConfiguration;

// The invoicing windows that the booking engine opens: the billing lists, the split-billing
// configuration of a booking and the confirmation of its split charges. Registered in the
// composition root by invoicing.
class IBookingBillingWindows
{
public:
    virtual ~IBookingBillingWindows() = default;

    // "Bookings Due To Be Billed", "Bookings Last Billed Up To", "Bookings To Be Converted".
    virtual void ShowBookingsDueToBeBilled() = 0;
    virtual void ShowBookingsLastBilledUpTo() = 0;
    virtual void ShowBookingsToBeConverted() = 0;
    // "Split Billing Booking Configuration" owned by the booking module.
    virtual void ShowSplitBillingConfiguration(TCSBOOKING* ABooking,
                                               TSplitBillingBookingConfiguration* AConfiguration) = 0;
    // "Confirm Split Bill Booking Charges Setup Correctly": its modal result.
    virtual int ConfirmSplitBillChargesSetup() = 0;
};
