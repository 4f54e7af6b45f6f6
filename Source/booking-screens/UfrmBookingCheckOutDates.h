#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QLineEdit;
class TCSBOOKING;
class TComponent;
class TDBDateTimeEdit;
class TDBEdit;
class TDataSource;
class TQuorvelButton;

// "Please confirm the Delivery Time": the first vehicle row's pick-up as it was when the
// dialog opened and as it is now. The edits stay in the booking's datasets either way; saving
// is the engine's.
class TfrmBookingCheckOutDates : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // EBookingUIManager "AOwner must be TCSBooking" unless AOwner is a booking module.
    explicit TfrmBookingCheckOutDates(TComponent* AOwner, QWidget* AParent = nullptr);

    // Shows the pick-up modally; the modal result.
    int ShowDates();
    // ShowDates without showing.
    void Prepare();

    QLineEdit *edtOriginalDate, *edtOriginalTime;
    TDBDateTimeEdit* dedNewDate;
    TDBEdit* dedNewTime;
    TQuorvelButton *btnSetToNow, *btnReset, *btnOK, *btnCancel;
    TDataSource* dsBookVehicle;

private:
    TCSBOOKING* m_booking;
    TDateTime m_original;
};
