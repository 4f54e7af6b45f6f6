#pragma once

#include "Common/uQVExceptions.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QString>

#include <functional>

class TBillingConfiguration;
class TCSBOOKING;
class TComponent;
class TDataSet;
class TScheduleConfiguration;

// The booking screens' windows that the booking engine opens: the booking window, the booking
// lists, the date confirmations, the vehicle service details, the billing schedule and the
// vehicle search, the charges window. Registered in the composition root by the booking screens.
class IBookingScreens
{
public:
    virtual ~IBookingScreens() = default;

    enum class TBookingFormStyle { Classic, New };
    struct TVehicleSearchResult
    {
        QString RegistrationNo;
        QString CurrentRegistrationNo;
    };

    // "Booking/Rental" over the loaded module, modal.
    virtual void ShowBookingWindow(TCSBOOKING* ABooking, TBookingFormStyle AStyle, bool AIsNew) = 0;
    // A fresh booking-list data module's central-reservation and unallocated lists.
    virtual void ShowCResPendingBookings() = 0;
    virtual void ShowUnallocatedBookings() = 0;
    // "Booking Return Dates" and "Please confirm the Delivery Time": true on OK.
    virtual bool ConfirmCheckInDates(TCSBOOKING* ABooking) = 0;
    virtual bool ConfirmCheckOutDates(TCSBOOKING* ABooking) = 0;
    // "Vehicle Service & Exit Details".
    virtual void ShowVehicleServiceDetails(TCSBOOKING* ABooking, const QString& AExitText,
                                           const QString& AServiceText) = 0;
    // "Billing Schedule" owned by the booking module: true on OK.
    virtual bool ShowBillingSchedule(TCSBOOKING* ABooking, TScheduleConfiguration* ABookingSchedule,
                                     TScheduleConfiguration* AClientSchedule, bool AEditable,
                                     TBillingConfiguration* AGlobalBilling, TBillingConfiguration* AClientBilling,
                                     TBillingConfiguration* ABookingBilling,
                                     TScheduleConfiguration* AGlobalSchedule) = 0;
    // The quote chooser: the recalculated lines, the lines at the original daily rate.
    static constexpr int ChooseRecalculatedQuote = 10001;
    static constexpr int ChooseOriginalRateQuote = 10000;
    virtual int ChooseQuote(TDataSet* ARecalculated, TDataSet* AOriginalRate, const QString& ABookingNo) = 0;
    // The charges window over the module's charge lines, booking, template items and group
    // rates, modal: ChargesWindowOk on OK. Read-only with an "Edit" button, or without one.
    enum class TChargesWindowMode { Editable, ReadOnly, ReadOnlyWithEdit };
    static constexpr int ChargesWindowOk = 1;
    virtual int ShowChargesWindow(TCSBOOKING* ABooking, TChargesWindowMode AMode) = 0;
    // "Vehicle Search" (AOwner nullptr: no owner); both result texts stay empty when nothing is chosen.
    virtual void SearchVehicle(TComponent* AOwner, const QString& ASiteId, const QString& AGroup,
                               TVehicleSearchResult& AResult, const QString& AReference,
                               const QString& APreviousRegistration, bool AAvailableOnly) = 0;

    // --- check-out windows; until the screens build them each refuses with "not available yet".
    // "Check Out": CheckOutPrintAndOnHire, CheckOutMobileJob or CheckOutDeliver, anything else
    // cancelled; APrintAgreement whether the rental agreement is to be printed.
    static constexpr int CheckOutPrintAndOnHire = 1;
    static constexpr int CheckOutMobileJob = 123;
    static constexpr int CheckOutDeliver = 124;
    virtual int ShowCheckOut(TCSBOOKING* ABooking, bool& APrintAgreement)
    {
        (void)ABooking;
        APrintAgreement = false;
        throw EQVException(QStringLiteral("The Check Out window is not available yet"));
    }
    // "Checkout Validation" of a CHECKING OUT booking; CheckOutValidationHandled when one of
    // its commands closed it.
    static constexpr int CheckOutValidationHandled = 3;
    virtual int ShowCheckOutValidation(TCSBOOKING* ABooking)
    {
        (void)ABooking;
        throw EQVException(QStringLiteral("The Checkout Validation window is not available yet"));
    }
    // "Conflicting Bookings" over the module's qConflictingBookings: true on OK.
    virtual bool ShowConflictingBookings(TCSBOOKING* ABooking)
    {
        (void)ABooking;
        throw EQVException(QStringLiteral("The Conflicting Bookings window is not available yet"));
    }

    // The vehicle search of a brokered booking over its period, for the booking's group and
    // pick-up site; both result texts stay empty when nothing is chosen.
    virtual void SearchBrokeredVehicle(TCSBOOKING* ABooking, TDateTime APickup, TDateTime AReturn,
                                       TVehicleSearchResult& AResult)
    {
        (void)ABooking, (void)APickup, (void)AReturn, (void)AResult;
        throw EQVException(QStringLiteral("The brokered vehicle search is not available yet"));
    }
    // The booking's quote e-mailed to its client (AAccept and AWeb choose the web booking's
    // accept or reject template); true when it was sent.
    virtual bool SendBookingEmail(const QString& ABookingNo, bool AAccept, bool AWeb)
    {
        (void)ABookingNo, (void)AAccept, (void)AWeb;
        throw EQVException(QStringLiteral("The quote e-mail is not available yet"));
    }

    // --- return and check-in windows; until the screens build them each refuses with "not available yet".
    // The check-in window (ANewStyle: the new layout, which starts the mobile-service status
    // check on opening when AStartMobileCheck), modal.
    virtual void ShowCheckIn(TCSBOOKING* ABooking, bool ANewStyle, bool AStartMobileCheck)
    {
        (void)ABooking, (void)ANewStyle, (void)AStartMobileCheck;
        throw EQVException(QStringLiteral("The Check In window is not available yet"));
    }
    // "Vehicle Changeover Details" for the current vehicle row: true on OK.
    virtual bool ShowChangeoverDetails(TCSBOOKING* ABooking, bool ANewStyle)
    {
        (void)ABooking, (void)ANewStyle;
        throw EQVException(QStringLiteral("The Vehicle Changeover Details window is not available yet"));
    }
    // "Mid Booking Transfer" and "Pre Hire Transfer" over the primary vehicle row: true on OK.
    virtual bool ShowMidBookingTransfer(TCSBOOKING* ABooking)
    {
        (void)ABooking;
        throw EQVException(QStringLiteral("The Mid Booking Transfer window is not available yet"));
    }
    virtual bool ShowPreHireTransfer(TCSBOOKING* ABooking)
    {
        (void)ABooking;
        throw EQVException(QStringLiteral("The Pre Hire Transfer window is not available yet"));
    }

    // --- vehicle rows: cancellation fee; until the screens build it, it refuses with "not available yet".
    // "Cancellation Charge" for a booking being cancelled. "Charge Cancellation Fee" hands the fee
    // to AApplyFee (the engine's ApplyCancellationCharge; an exception keeps the dialog open) and
    // answers CancellationFeeCharged; "Standard Cancel Booking" answers CancellationStandard (go on
    // with the ordinary cancellation); "Abort Cancellation" or closing answers CancellationAborted.
    struct TCancellationFee
    {
        QString Item; // BOOKING_CANCELLATION_CHARGE_DESC_ITEM
        Currency Net;
        Currency Vat;
    };
    static constexpr int CancellationFeeCharged = 1;
    static constexpr int CancellationStandard = 2;
    static constexpr int CancellationAborted = 3;
    virtual int ShowCancellationCharge(TCSBOOKING* ABooking,
                                       const std::function<void(const TCancellationFee&)>& AApplyFee)
    {
        (void)ABooking, (void)AApplyFee;
        throw EQVException(QStringLiteral("The Cancellation Charge window is not available yet"));
    }

    // --- small booking dialogs; until the screens build them each refuses with "not available yet".
    // "Operators Licence": the warning that the booking's vehicle needs an operator licence.
    virtual void ShowOperatorLicenceWarning(TCSBOOKING* ABooking)
    {
        (void)ABooking;
        throw EQVException(QStringLiteral("The Operators Licence window is not available yet"));
    }
    // "Choose": the documents of a booking to print; true when any is chosen. "Generate RA No"
    // is offered only without a rental agreement number.
    struct TBookingDocumentChoice
    {
        bool RentalAgreement = false;
        bool AdditionalDriverForm = false;
        bool ChangeoversExtensions = false;
        bool Quote = false;
        bool GreenCard = false;
        bool BookingPayments = false;
        bool CheckSheet = false;
        bool GenerateRANo = false;
        bool Any() const
        {
            return RentalAgreement || AdditionalDriverForm || ChangeoversExtensions || Quote || GreenCard
                   || BookingPayments || CheckSheet || GenerateRANo;
        }
    };
    virtual bool ChooseBookingDocuments(TCSBOOKING* ABooking, bool AHasRentalNo, TBookingDocumentChoice& AChoice)
    {
        (void)ABooking, (void)AHasRentalNo, (void)AChoice;
        throw EQVException(QStringLiteral("The Choose window is not available yet"));
    }
    // "RA Choice": the RENTAL_AGREEMENT_FILENAME of one of the layouts (RENTAL_AGREEMENT_DESCRIPTION,
    // RENTAL_AGREEMENT_FILENAME), empty when cancelled.
    virtual QString ChooseRentalAgreementLayout(TDataSet* ALayouts)
    {
        (void)ALayouts;
        throw EQVException(QStringLiteral("The RA Choice window is not available yet"));
    }

    // "Vehicle Changeovers" over a booking's vehicle rows: true on OK, with the chosen row current.
    virtual bool ChooseVehicleChangeover(TDataSet* AVehicleRows)
    {
        (void)AVehicleRows;
        throw EQVException(QStringLiteral("The Vehicle Changeovers window is not available yet"));
    }

    // --- extensions, central reservations and brokered vehicles; until the screens build them
    //     each refuses with "not available yet".
    // "Change Check In" over the booking, modal; its modal result.
    virtual int ShowBkExtension(TCSBOOKING* ABooking)
    {
        (void)ABooking;
        throw EQVException(QStringLiteral("The Change Check In window is not available yet"));
    }
    // "Rejection Reasons" over the module's new BOOK_CRES_ACTION row (qCresAction): true on OK,
    // with AUserName the user who confirmed their identity.
    virtual bool ShowRejectionReasons(TCSBOOKING* ABooking, int AMode, QString& AUserName)
    {
        (void)ABooking, (void)AMode, (void)AUserName;
        throw EQVException(QStringLiteral("The Rejection Reasons window is not available yet"));
    }
    // A broker-supplied vehicle checked before it goes out (READY with its statistics' mileage and
    // fuel), and taken off the fleet again at AAt; each raises its own refusal.
    virtual void PreCheckBrokeredVehicle(TCSBOOKING* ABooking, const QString& ARegistrationNo)
    {
        (void)ABooking, (void)ARegistrationNo;
        throw EQVException(QStringLiteral("The brokered vehicle check is not available yet"));
    }
    virtual void RemoveBrokeredVehicleFromFleet(TCSBOOKING* ABooking, const QString& ARegistrationNo, TDateTime AAt)
    {
        (void)ABooking, (void)ARegistrationNo, (void)AAt;
        throw EQVException(QStringLiteral("The brokered vehicle removal is not available yet"));
    }
};
