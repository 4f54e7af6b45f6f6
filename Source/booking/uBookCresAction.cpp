/*
 * Loads a booking's central reservation actions through a named query and turns any failure into
 * EBookCresAction, with the cause kept in the message text.
 */
#include "Source/booking/uBookCresAction.h"

#include "Common/uQuorvelDataProvider.h"

void TBookCresAction::LoadByBooking(const QString& ABookingNo)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        p->OpenWithParams(p->SelectDataset(QStringLiteral("TBookCresAction.LoadByBooking"), QString(), false),
                          {ABookingNo});
    } catch (const Exception& e) {
        throw EBookCresAction(QStringLiteral("Unable to load Central Reservation Actions: %1").arg(e.Message()));
    }
}
