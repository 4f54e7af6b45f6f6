#pragma once

#include "Source/booking/IBookingScreens.h"
#include "Source/security/UfrmToolBarForm.h"
#include "vcl/Currency.h"

#include <functional>

class QAction;
class QLabel;
class TCSBOOKING;
class TNumericEdit;

// "Cancellation Charge": the booking's rental charge, a fee suggested from the configured rate
// (a percentage of the rental gross, a gross amount or a net amount) that the user may change,
// and the three ways to end the cancellation. The fee is charged by the opener's apply step.
class TfrmCancellationCharge : public TfrmToolBarForm
{
    Q_OBJECT
public:
    using TApplyFee = std::function<void(const IBookingScreens::TCancellationFee&)>;
    TfrmCancellationCharge(TCSBOOKING* ABooking, TApplyFee AApplyFee, QWidget* AParent = nullptr);

    // Prepares and shows the dialog modally: mrOk when the fee was charged, mrCancel for the
    // standard cancellation, mrAbort when the cancellation is abandoned.
    static int ShowForBooking(TCSBOOKING* ABooking, TApplyFee AApplyFee);
    // ShowForBooking's preparation without showing.
    void Prepare();

    // Which of the fee's amounts the user types; the other two follow from it.
    bool GrossIsEditable() const { return m_grossEditable; }
    Currency VatRate() const { return m_vatRate; }
    // The fee's amounts as shown (two decimals).
    Currency FeeNet() const;
    Currency FeeVat() const;
    Currency FeeGross() const;
    void SetFeeGross(Currency AGross);
    void SetFeeNet(Currency ANet);

    QLabel *lblRental, *lblFee;
    TNumericEdit *edtRentalNet, *edtRentalVat, *edtRentalGross;
    TNumericEdit *edtFeeNet, *edtFeeVat, *edtFeeGross;
    QAction *acChargeCancellation, *acNoCancellationFee, *acCancel;

private:
    void ChargeCancellation();
    void ShowFee(Currency ANet, Currency AVat, Currency AGross);

    TCSBOOKING* m_booking;
    TApplyFee m_applyFee;
    Currency m_vatRate; // percent
    bool m_grossEditable = true;
    bool m_showing = false;
};
