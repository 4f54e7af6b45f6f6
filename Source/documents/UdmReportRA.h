#pragma once

#include "Source/booking/IdmReportRA.h"

#include <QString>

#include <functional>

class QTextDocument;

// The booking documents printer: the rental agreement (or the quotation of a booking not yet
// confirmed) laid out from the booking module's rows and sent to a printer the user picks.
class TdmReportRA : public IdmReportRA
{
public:
    bool PrintBookingDocuments(TCSBOOKING* ABooking, const TPrintRequest& ARequest) override;

    // The document as rich text; charges are listed only with APrintCharges.
    static QString BuildRentalAgreement(TCSBOOKING* ABooking, bool AIsQuote, bool APrintCharges);

    // Where a document goes; the print dialog unless replaced. False when the user cancels.
    std::function<bool(QTextDocument&, const QString& ATitle)> Output;

private:
    static bool PrintWithDialog(QTextDocument& ADocument, const QString& ATitle);
};
