/*
 * Test double for IBookingScreens that lets booking code run without opening a window. Methods
 * without a result do nothing, and those with one return a fixed answer whatever booking is passed
 * in, so the class keeps no state.
 */
#pragma once

#include "Source/booking/IBookingScreens.h"

// The booking screens answering as a user who accepts everything and opens nothing; tests
// override what they record or answer otherwise.
class TBookingScreensStub : public IBookingScreens
{
public:
    void ShowBookingWindow(TCSBOOKING*, TBookingFormStyle, bool) override {}
    void ShowCResPendingBookings() override {}
    void ShowUnallocatedBookings() override {}
    bool ConfirmCheckInDates(TCSBOOKING*) override { return true; }
    bool ConfirmCheckOutDates(TCSBOOKING*) override { return true; }
    void ShowVehicleServiceDetails(TCSBOOKING*, const QString&, const QString&) override {}
    bool ShowBillingSchedule(TCSBOOKING*, TScheduleConfiguration*, TScheduleConfiguration*, bool,
                             TBillingConfiguration*, TBillingConfiguration*, TBillingConfiguration*,
                             TScheduleConfiguration*) override
    {
        return true;
    }
    // Picks the recalculated quote without reading either dataset.
    int ChooseQuote(TDataSet*, TDataSet*, const QString&) override { return ChooseRecalculatedQuote; }
    int ShowChargesWindow(TCSBOOKING*, TChargesWindowMode) override { return 0; }
    // The result argument is left untouched, so a caller sees the values it passed in.
    void SearchVehicle(TComponent*, const QString&, const QString&, TVehicleSearchResult&, const QString&,
                       const QString&, bool) override
    {}
};
