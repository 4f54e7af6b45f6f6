#include "Source/booking-screens/uBookingScreens.h"

#include "Common/uQVExceptions.h"
#include "Source/booking-screens/BookListDataMod.h"
#include "Source/booking-screens/UfrmBookingNew.h"
#include "Source/booking-screens/fChooseQuote.h"
#include "Source/booking-screens/fCreateBooking.h"
#include "Source/booking/UCSBOOKING.h"

#include <memory>

namespace {

[[noreturn]] void NotAvailable(const char* AWindow)
{
    throw EQVException(QString::fromLatin1(AWindow) + QStringLiteral(" is not available yet"));
}

} // namespace

TBookingScreens* TBookingScreens::GetInstance()
{
    static TBookingScreens instance;
    return &instance;
}

void TBookingScreens::ShowBookingWindow(TCSBOOKING* ABooking, TBookingFormStyle AStyle, bool AIsNew)
{
    if (AStyle == TBookingFormStyle::Classic) NotAvailable("The classic booking window");
    TfrmBookingNew window(ABooking, AIsNew);
    window.ShowModal();
}

void TBookingScreens::ShowCResPendingBookings() { TdmBookList().ShowCResPendingBookings(); }
void TBookingScreens::ShowUnallocatedBookings() { TdmBookList().ShowUnallocatedBookings(); }
bool TBookingScreens::ConfirmCheckInDates(TCSBOOKING*) { NotAvailable("\"Booking Return Dates\""); }
bool TBookingScreens::ConfirmCheckOutDates(TCSBOOKING*) { NotAvailable("\"Please confirm the Delivery Time\""); }
void TBookingScreens::ShowVehicleServiceDetails(TCSBOOKING*, const QString&, const QString&)
{
    NotAvailable("\"Vehicle Service & Exit Details\"");
}
bool TBookingScreens::ShowBillingSchedule(TCSBOOKING*, TScheduleConfiguration*, TScheduleConfiguration*, bool, TBillingConfiguration*,
                                          TBillingConfiguration*, TBillingConfiguration*, TScheduleConfiguration*)
{
    NotAvailable("The booking's billing schedule");
}

int TBookingScreens::ChooseQuote(TDataSet* ARecalculated, TDataSet* AOriginalRate, const QString& ABookingNo)
{
    return TfrmChooseQuote::Execute(ARecalculated, AOriginalRate, ABookingNo);
}

int TBookingScreens::ShowChargesWindow(TCSBOOKING*, TChargesWindowMode) { NotAvailable("The booking charges window"); }
void TBookingScreens::SearchVehicle(TComponent*, const QString&, const QString&, TVehicleSearchResult&, const QString&, const QString&,
                                    bool)
{
    NotAvailable("\"Vehicle Search\"");
}

void ShowNewBooking(QWidget* AParent)
{
    auto booking = std::make_unique<TCSBOOKING>();
    {
        TfrmCreateBooking window(booking.get(), AParent);
        window.ShowModal();
    }
}
