#pragma once

#include "Source/uimanagers/uQuorvelUIManager.h"
#include "vcl/DateTime.h"

#include <functional>

class TComponent;
class TdmVehicle;

VCL_DECLARE_EXCEPTION(EBookingUIManager, EQuorvelUIManager)

// The entry through which booking work shows its checks and dialogs. The booking screens'
// validation dialog and the insurance integrations are reached through the interfaces the
// composition root registers (IBookingValidationDialog, IBookingInsurance).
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

    // EBookingUIManager "AOwner must be TCSBooking" unless AOwner is a booking module.
    static void CheckBookingModule(TComponent* AOwner);

    // The moment "now" of the insurance history; the system clock unless a caller drives it.
    std::function<TDateTime()> Clock = [] { return ::Now(); };
};
