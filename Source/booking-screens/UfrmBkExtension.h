#pragma once

#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/DateTime.h"

class QComboBox;
class QLineEdit;
class TCSBOOKING;
class TQuorvelButton;

// "Change Check In": moves the booking's charge-to moment, from period shortcuts or a typed
// moment, with a note; the booking module validates and extends (or, on a broker-network
// installation, asks the supplier).
class TfrmBkExtension : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmBkExtension(TCSBOOKING* ABooking, QWidget* AParent = nullptr);

    static int ShowBkExtension(TCSBOOKING* ABooking);
    // The caption, the request choice and the buttons as the installation has them.
    void Prepare();

    // The new charge-to moment from the two edits (an unreadable time reads 00:00).
    TDateTime NewChargeTo() const;
    void SetNewChargeTo(TDateTime AMoment);
    // Typing a period: the new moment is its base plus the period.
    void BookingLengthTyped(const QString& AText);
    void ExtendByTyped(const QString& AText);
    // Leaving a period box that is not empty: its text becomes the whole days from its base.
    void BookingLengthLeft();
    void ExtendByLeft();
    void OKClicked();
    // The extension signed on the customer's device: a mobile job at the stage "EXTENSION"
    // whose confirmation extends the booking.
    void MobileSigningClicked();
    // {"date": the new moment as a date-time number, "reason": the notes}.
    QString MobileRequest() const;

    QLineEdit *edChargeFromDate, *edChargeFromTime, *edChargeToDate, *edChargeToTime, *edBookingLength, *edExtendBy,
        *edNewChargeToDate, *edNewChargeToTime, *edExtendedOn, *edNotes;
    QComboBox* cbRequest;
    QWidget* lblRequest;
    TQuorvelButton *btnOK, *btnCancel, *btnHelp, *btnMobileSigning;

private:
    void PeriodTyped(QLineEdit* ABox, TDateTime ABase, const QString& AText);
    void PeriodLeft(QLineEdit* ABox, TDateTime ABase);
    // The engine's refusal of the new moment, then the mandatory fields; false: stay open.
    bool ValidateNewMoment();
    TCSBOOKING* m_booking;
    bool m_rewriting = false;
};
