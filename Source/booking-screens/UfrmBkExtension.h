#pragma once

#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/DateTime.h"

#include <functional>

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
    // The booking engine's extension operations the dialog calls. Each refuses until the
    // composition root gives it the engine's operation.
    struct TEngine
    {
        std::function<void(TCSBOOKING*, TDateTime ADate, TDateTime ATime)> ValidateNewBkCheckIn;
        std::function<void(TCSBOOKING*, const QString& ANotes, TDateTime ANewChargeTo)> ExtendBooking;
        std::function<void(TCSBOOKING*, bool AExtension, const QString& ANotes, TDateTime ANewChargeTo)> AddExtensionNote;
        // The date moved by a period code; unchanged for a code that names no period.
        std::function<TDateTime(const QString& ACode, TDateTime ADate)> ApplyPeriodCode;
    };
    static TEngine& Engine();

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
    TCSBOOKING* m_booking;
    bool m_rewriting = false;
};
