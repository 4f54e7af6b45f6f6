#pragma once

#include "Source/booking/IBookingScreens.h"
#include "Source/security/UfrmBaseFormClass.h"

class TQuorvelButton;

// "Choose": which documents of a booking to print. Each button but "Close" sets its choice and
// closes; "All" chooses the agreement, the driver form, the changeovers and extensions and the
// green card. "Generate RA No" is offered only while the booking has no rental number.
class TfrmChooseRA : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmChooseRA(bool AHasRentalNo, QWidget* AParent = nullptr);

    IBookingScreens::TBookingDocumentChoice Choice;

    TQuorvelButton *btnRentalAgreement, *btnAdditionalDriverForm, *btnChangeoversExtensions, *btnQuote, *btnAll,
        *btnBookingPayments, *btnPrintCheckSheet, *btnGenerateRANo, *btnClose;
};

// The chooser for the booking, modal and freed before returning: true when anything was chosen.
bool ChooseBookingDocuments(TCSBOOKING* ABooking, bool AHasRentalNo, IBookingScreens::TBookingDocumentChoice& AChoice);
