#pragma once

#include "Source/booking/IBookingScreens.h"

class QWidget;

// The booking screens' windows as the booking engine opens them. Windows that are not built
// yet refuse with "<window> is not available yet".
class TBookingScreens : public IBookingScreens
{
public:
    static TBookingScreens* GetInstance();

    void ShowBookingWindow(TCSBOOKING* ABooking, TBookingFormStyle AStyle, bool AIsNew) override;
    void ShowCResPendingBookings() override;
    void ShowUnallocatedBookings() override;
    bool ConfirmCheckInDates(TCSBOOKING* ABooking) override;
    bool ConfirmCheckOutDates(TCSBOOKING* ABooking) override;
    void ShowVehicleServiceDetails(TCSBOOKING* ABooking, const QString& AExitText,
                                   const QString& AServiceText) override;
    bool ShowBillingSchedule(TCSBOOKING* ABooking, TScheduleConfiguration* ABookingSchedule,
                             TScheduleConfiguration* AClientSchedule, bool AEditable,
                             TBillingConfiguration* AGlobalBilling, TBillingConfiguration* AClientBilling,
                             TBillingConfiguration* ABookingBilling, TScheduleConfiguration* AGlobalSchedule) override;
    int ChooseQuote(TDataSet* ARecalculated, TDataSet* AOriginalRate, const QString& ABookingNo) override;
    int ShowChargesWindow(TCSBOOKING* ABooking, TChargesWindowMode AMode) override;
    void SearchVehicle(TComponent* AOwner, const QString& ASiteId, const QString& AGroup, TVehicleSearchResult& AResult,
                       const QString& AReference, const QString& APreviousRegistration, bool AAvailableOnly) override;

    // --- check-out road: "Check Out", "Checkout Validation" and the conflicting bookings
    int ShowCheckOut(TCSBOOKING* ABooking, bool& APrintAgreement) override;
    int ShowCheckOutValidation(TCSBOOKING* ABooking) override;
    bool ShowConflictingBookings(TCSBOOKING* ABooking) override;

    // --- central reservations: "Rejection Reasons"
    bool ShowRejectionReasons(TCSBOOKING* ABooking, int AMode, QString& AUserName) override;
    // --- check-in windows: "Check In" or "Check In New" by the engine's choice of layout
    void ShowCheckIn(TCSBOOKING* ABooking, bool ANewStyle, bool AStartMobileCheck) override;
    // --- extending one booking: "Change Check In"
    int ShowBkExtension(TCSBOOKING* ABooking) override;
    // --- the quote e-mail of a booking
    bool SendBookingEmail(const QString& ABookingNo, bool AAccept, bool AWeb) override;
    // --- vehicle rows: changeovers, transfers and the cancellation fee
    bool ShowChangeoverDetails(TCSBOOKING* ABooking, bool ANewStyle) override;
    bool ShowMidBookingTransfer(TCSBOOKING* ABooking) override;
    bool ShowPreHireTransfer(TCSBOOKING* ABooking) override;
    void PreCheckBrokeredVehicle(TCSBOOKING* ABooking, const QString& ARegistrationNo) override;
    void RemoveBrokeredVehicleFromFleet(TCSBOOKING* ABooking, const QString& ARegistrationNo, TDateTime AAt) override;
    int ShowCancellationCharge(TCSBOOKING* ABooking,
                               const std::function<void(const TCancellationFee&)>& AApplyFee) override;
    // --- small booking dialogs: "Operators Licence", "Choose", "RA Choice"
    void ShowOperatorLicenceWarning(TCSBOOKING* ABooking) override;
    bool ChooseBookingDocuments(TCSBOOKING* ABooking, bool AHasRentalNo, TBookingDocumentChoice& AChoice) override;
    QString ChooseRentalAgreementLayout(TDataSet* ALayouts) override;
    bool ChooseVehicleChangeover(TDataSet* AVehicleRows) override;
};

// The front screen's "New Booking": "Create Booking" over a fresh booking module, which then
// opens the new enquiry in the booking window.
void ShowNewBooking(QWidget* AParent);

// "Booking Charges" over the booking module, its site access and display mode from the booking:
// IBookingScreens::ChargesWindowOk after "Save".
int ShowBookingCharges(TCSBOOKING* ABooking, IBookingScreens::TChargesWindowMode AMode);
