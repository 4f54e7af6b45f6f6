#pragma once

#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/DateTime.h"

class QLabel;
class QLineEdit;
class TCSBOOKING;
class TComponent;
class TQuorvelButton;

// "Booking Return Dates": confirms an early return and lets the user decide the charge-to.
// A changed charge-to is recorded as an extension row and marks the booking for recalculation.
class TfrmBookingCheckInDates : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // EQVException "AOwner must be TCSBooking" without a booking module.
    explicit TfrmBookingCheckInDates(TComponent* AOwner, QWidget* AParent = nullptr);

    int ShowDates();
    // Fills the original figures and the question; ShowDates does this before showing.
    void Prepare();
    void SetChargeToNow();
    void SetChargeToReturn();
    void ResetChargeTo();
    void OKClicked();

    QLabel* lblQuestion;
    QLineEdit *edOriginalChargeToDate, *edOriginalChargeToTime, *edOriginalReturnDate, *edOriginalReturnTime;
    TQuorvelButton *btnNow, *btnReturnDateTime, *btnReset, *btnOK, *btnCancel;

private:
    // The booking's extension row of the change, posted (saved with the booking).
    void AddExtensionRow(const QString& ANotes, TDateTime AFrom, TDateTime ATo);
    TCSBOOKING* m_booking;
    // As they were on opening, to the second: the edits show them to the minute.
    TDateTime m_originalChargeTo;
    TDateTime m_originalReturn;
};
