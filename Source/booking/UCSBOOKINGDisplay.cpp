/*
 * Loads a booking by number and opens it in the classic or the new booking window, as the
 * configuration says.
 */
#include "Source/booking/UCSBOOKING.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/booking/IBookingScreens.h"
#include "Source/uimanagers/uQuorvelUIManager.h"

void TCSBOOKING::DisplayBooking(const QString& ABookingNo)
{
    // Without the booking screens nothing is loaded either.
    IBookingScreens* screens = TUIManagerRegistry::Require<IBookingScreens>();
    // An empty number loads nothing and reaches the window as a true last argument.
    if (!ABookingNo.isEmpty())
        getBkRecs(ABookingNo);
    TQuorvelConfigManager* config = QuorvelConfigManager();
    // Without a configuration the new form is used; a style other than 0 or 1 opens no window.
    const int style = config ? config->BookingConfigGroup()->GetBookingBookingFormStyle() : 1;
    if (style == 0)
        screens->ShowBookingWindow(this, IBookingScreens::TBookingFormStyle::Classic, ABookingNo.isEmpty());
    else if (style == 1)
        screens->ShowBookingWindow(this, IBookingScreens::TBookingFormStyle::New, ABookingNo.isEmpty());
}
