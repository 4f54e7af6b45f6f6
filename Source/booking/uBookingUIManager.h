#pragma once

#include "Source/booking/IBookingScreens.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "vcl/DateTime.h"

#include <functional>

class TBillingConfiguration;
class TComponent;
class TScheduleConfiguration;
class TdmVehicle;

VCL_DECLARE_EXCEPTION(EBookingUIManager, EQuorvelUIManager)

// The entry through which booking work shows its checks and dialogs. The booking screens'
// validation dialog and the insurance integrations are reached through the interfaces the
// composition root registers (IBookingValidationDialog, IBookingInsurance, IBookingScreens,
// IBookingBillingWindows); without one an operation raises "<interface> is not available yet".
class TBookingUIManager : public TQuorvelUIManagerOf<TBookingUIManager, EBookingUIManager>
{
    Q_OBJECT
public:
    // EBookingUIManager "Singleton violation for TBookingUIManager" for a second one.
    explicit TBookingUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}

    // Other bookings of the vehicle in the period and the vehicle's condition warnings; the
    // validation dialog unless nothing conflicts and BOOKING_DONT_DISPLAY_MOT_IF_ALL_OK is set.
    // EBookingUIManager "Cancelled by the user." unless the dialog closes with OK.
    void CheckConflictingBookings(const QString& ABookingNo, const QString& ARegistrationNo, TDateTime APickup,
                                  TDateTime AReturn, TdmVehicle* AVehicle, bool AExtension);
    // Runs only with AValidate or without a reference yet. True when the service gave no
    // message; the message is handed back for the caller to raise. The check is recorded in
    // the insurance history also when it was aborted.
    bool ValidateRivalInsurance(const QString& ABookingNo, const QString& ARegistrationNo, const QString& AClientNo,
                                bool AValidate, bool AClientNotDriver, QString& AMessage, QString& ARivalReference);
    void RecordInsuranceHistory(const QString& ABookingNo, const QString& AComments, const QString& AAction);

    // A booking module with no owner loads and shows the booking, freed afterwards.
    void DisplayBooking(const QString& ABookingNo);
    void ShowCResPendingBookings();
    void ShowUnallocatedBookings();
    void ShowBookingsDueToBeBilled();
    void ShowBookingsLastBilledUpTo();
    void ShowBookingsToBeConverted();
    // True when the dialog closes with OK.
    bool ShowBillingSchedule(TComponent* AOwner, TScheduleConfiguration* ABookingSchedule,
                             TScheduleConfiguration* AClientSchedule, bool AEditable,
                             TBillingConfiguration* AGlobalBilling, TBillingConfiguration* AClientBilling,
                             TBillingConfiguration* ABookingBilling, TScheduleConfiguration* AGlobalSchedule);
    void ShowSplitBillingConfiguration(TComponent* AOwner, class TSplitBillingBookingConfiguration* AConfiguration);
    int ConfirmSplitBillChargesSetup();
    // EBookingUIManager "Aborted at the Check In Dates stage by the user." unless OK.
    void ConfirmCheckInDates(TComponent* AOwner);
    // EBookingUIManager "Aborted at the Check Out PU Date stage by the user." unless OK.
    void ConfirmCheckOutDates(TComponent* AOwner);
    void ShowVehicleServiceDetails(TComponent* AOwner, const QString& AExitText, const QString& AServiceText);
    // The search with no owner; the booking number is the search's reference.
    void SearchVehicle(const QString& ABookingNo, const QString& ASiteId, const QString& AGroup, bool AAvailableOnly,
                       IBookingScreens::TVehicleSearchResult& AResult, const QString& APreviousRegistration = {});
    // The search owned by the booking module for its required group and current registration.
    void SearchVehicleForBooking(TComponent* AOwner, bool AAvailableOnly,
                                 IBookingScreens::TVehicleSearchResult& AResult, const QString& ASiteId);

    // EBookingUIManager "AOwner must be TCSBooking" unless AOwner is a booking module.
    static TCSBOOKING* CheckBookingModule(TComponent* AOwner);

    // The moment "now" of the insurance history; the system clock unless a caller drives it.
    std::function<TDateTime()> Clock = [] { return ::Now(); };
};
