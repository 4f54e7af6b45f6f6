#pragma once

#include <QString>

#include <functional>

class TCSBOOKING;

// The booking documents printer of the reports subsystem (rental agreement and the other
// booking documents), registered in the composition root by the reports subsystem.
class IdmReportRA
{
public:
    virtual ~IdmReportRA() = default;

    struct TPrintRequest
    {
        QString ExeFolder;
        QString ClientEMail;
        QString BookingNo;
        bool IsQuote = false;
        QString BKVeh;
        bool PrintCharges = true;
        int Flag = 1;
        // Called the moment the rental agreement has been printed, before any later document.
        std::function<void()> AgreementPrinted;
    };
    // Asks which documents to print and prints them; true when the rental agreement was
    // printed. The printer may ask the module for an RA number itself.
    virtual bool PrintBookingDocuments(TCSBOOKING* ABooking, const TPrintRequest& ARequest) = 0;
};
