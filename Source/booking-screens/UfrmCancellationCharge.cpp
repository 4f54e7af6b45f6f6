/*
 * Suggests a cancellation fee from the configured rate and lets the user alter one of its amounts
 * before it is charged. Prepare has to run before the dialog is shown: it fills in the rental
 * charge, fetches the VAT rate and decides whether the gross or the net is typed. SetFeeGross and
 * SetFeeNet then derive the other amounts and ShowFee writes them to the edits, which are
 * themselves the store that FeeNet, FeeVat and FeeGross read back. ChargeCancellation passes the
 * net and VAT to the opener's callback and closes the dialog when that succeeds.
 */
#include "Source/booking-screens/UfrmCancellationCharge.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Pricing/uMoneyRounding.h"
#include "Pricing/uRateInterpreter.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/tariffs/uDescItems.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/StdCtrls.h"
#include "vcl/Exceptions.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace BookingScreenControls;

namespace {

TNumericEdit* MoneyEdit(QWidget* AParent, const char* AName, bool AReadOnly)
{
    auto* edit = new TNumericEdit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setDecimals(2);
    // The range admits negative amounts, so a negative fee can be typed and is turned down later
    // in ChargeCancellation.
    edit->setRange(-99999999.99, 99999999.99);
    edit->setReadOnly(AReadOnly);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return edit;
}

// An edit's value as money: four places first, then pence.
Currency Money(double AValue)
{
    // A double cannot hold 1.005 exactly and stores slightly less. Going through four places first
    // restores 1.0050, so the rounding to pence sees a true half penny.
    return RoundToPennies(Currency(AValue));
}

} // namespace

TfrmCancellationCharge::TfrmCancellationCharge(TCSBOOKING* ABooking, TApplyFee AApplyFee, QWidget* AParent)
    : TfrmToolBarForm(AParent), m_booking(ABooking), m_applyFee(std::move(AApplyFee))
{
    setObjectName(QStringLiteral("frmCancellationCharge"));
    SetCaption(QStringLiteral("Cancellation Charge"));
    // The button is named after its action with the first two letters replaced, so acCancel gives
    // btnCancel. Its text is set separately because it may differ from the action's caption, as it
    // does for acCancel.
    const auto action = [this](const char* AName, const QString& ACaption, const QString& AButtonCaption) {
        QAction* a = NewAction(this, AName, ACaption);
        QToolButton* button = ToolBar1->AddToolButton(a);
        button->setObjectName(QStringLiteral("btn") + QString::fromLatin1(AName).mid(2));
        button->setText(AButtonCaption);
        return a;
    };
    acChargeCancellation = action("acChargeCancellation", QStringLiteral("Charge Cancellation Fee"),
                                  QStringLiteral("Charge Cancellation Fee"));
    acNoCancellationFee = action("acNoCancellationFee", QStringLiteral("Standard Cancel Booking"),
                                 QStringLiteral("Standard Cancel Booking"));
    acCancel = action("acCancel", QStringLiteral("Cancel"), QStringLiteral("Abort Cancellation"));

    auto* grid = new QGridLayout();
    // Column 0 is left to the row labels, so the headings start above the first amount.
    int column = 1;
    for (const char* caption : {"Net", "VAT", "Gross"})
        grid->addWidget(new QLabel(QString::fromLatin1(caption), this), 0, column++);
    lblRental = new QLabel(QStringLiteral("Rental Charge"), this);
    lblFee = new QLabel(QStringLiteral("Suggested Fee"), this);
    edtRentalNet = MoneyEdit(this, "edtRentalNet", true);
    edtRentalVat = MoneyEdit(this, "edtRentalVat", true);
    edtRentalGross = MoneyEdit(this, "edtRentalGross", true);
    edtFeeNet = MoneyEdit(this, "edtFeeNet", false);
    edtFeeVat = MoneyEdit(this, "edtFeeVat", true);
    edtFeeGross = MoneyEdit(this, "edtFeeGross", false);
    grid->addWidget(lblRental, 1, 0);
    grid->addWidget(edtRentalNet, 1, 1);
    grid->addWidget(edtRentalVat, 1, 2);
    grid->addWidget(edtRentalGross, 1, 3);
    grid->addWidget(lblFee, 2, 0);
    grid->addWidget(edtFeeNet, 2, 1);
    grid->addWidget(edtFeeVat, 2, 2);
    grid->addWidget(edtFeeGross, 2, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 60, 9, 9);
    layout->addLayout(grid);
    layout->addStretch();
    resize(520, 190);

    // Only the user's change of the editable amount recomputes the others.
    connect(edtFeeGross, &TNumericEdit::editingFinished, this, [this] {
        // An edit can report the end of editing merely because it lost the focus, so the read-only
        // one is ignored here. The m_showing test leaves out values that ShowFee is writing
        // itself.
        if (m_grossEditable && !m_showing)
            SetFeeGross(Money(edtFeeGross->value()));
    });
    connect(edtFeeNet, &TNumericEdit::editingFinished, this, [this] {
        if (!m_grossEditable && !m_showing)
            SetFeeNet(Money(edtFeeNet->value()));
    });
    connect(acChargeCancellation, &QAction::triggered, this, &TfrmCancellationCharge::ChargeCancellation);
    connect(acNoCancellationFee, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    connect(acCancel, &QAction::triggered, this, [this] { SetModalResult(mrAbort); });
}

Currency TfrmCancellationCharge::FeeNet() const
{
    // Read back from the edit, so the fee that is charged is the one on the screen, to the penny.
    return Money(edtFeeNet->value());
}
Currency TfrmCancellationCharge::FeeVat() const
{
    return Money(edtFeeVat->value());
}
Currency TfrmCancellationCharge::FeeGross() const
{
    return Money(edtFeeGross->value());
}

void TfrmCancellationCharge::ShowFee(Currency ANet, Currency AVat, Currency AGross)
{
    // Marks the three writes as the program's own, so the edit handlers do not take them for
    // typing and split the fee again.
    m_showing = true;
    edtFeeNet->setValue(ANet.ToDouble());
    edtFeeVat->setValue(AVat.ToDouble());
    edtFeeGross->setValue(AGross.ToDouble());
    m_showing = false;
}

void TfrmCancellationCharge::SetFeeGross(Currency AGross)
{
    // As the server prices a gross line: the VAT taken out of the gross by the shared rule.
    const TLineMoney fee = SplitCharge(AGross, true, m_vatRate, true);
    // The gross is shown as the sum of the two parts, so the three amounts always add up. A gross
    // of 120.00 at 20 percent shows 100.00 net and 20.00 VAT.
    ShowFee(fee.Net, fee.Vat, fee.Net + fee.Vat);
}

void TfrmCancellationCharge::SetFeeNet(Currency ANet)
{
    // The same split from the other side: a net of 100.00 at 20 percent shows 20.00 VAT and 120.00
    // gross.
    const TLineMoney fee = SplitCharge(ANet, false, m_vatRate, true);
    ShowFee(fee.Net, fee.Vat, fee.Net + fee.Vat);
}

void TfrmCancellationCharge::Prepare()
{
    m_booking->OpenChargeLines();
    TDataSet* lines = m_booking->qryCHRGLINE();
    // A successful Locate also leaves the dataset on the rent line, from which the amounts below
    // are read.
    const bool hasRent = lines->Active() && lines->Locate(QStringLiteral("Item_Ref"), QStringLiteral("RENT"));
    m_grossEditable = true;
    edtFeeGross->setReadOnly(false);
    edtFeeNet->setReadOnly(true);
    // Without a rent line there is nothing to base a suggestion on: the fee starts at zero with
    // the gross open for typing, and the configured rate is not consulted.
    if (!hasRent) {
        ShowFee(0, 0, 0);
        return;
    }
    const Currency rentalNet = lines->FieldByName(QStringLiteral("Net"))->AsCurrency();
    const Currency rentalVat = lines->FieldByName(QStringLiteral("VAT"))->AsCurrency();
    const Currency rentalGross = rentalNet + rentalVat;
    edtRentalNet->setValue(rentalNet.ToDouble());
    edtRentalVat->setValue(rentalVat.ToDouble());
    edtRentalGross->setValue(rentalGross.ToDouble());

    // The fee line is charged as the fee item, so its VAT is that item's. Zero when the booking
    // charges no VAT, so that the fee's net equals its gross.
    QString taxCode = TDescItemManager::GetInstance()->GetDescItemTaxCode(
        QuorvelConfigManager()->BookingConfigGroup()->GetBookingCancellationChargeDescItem());
    // An item without a tax code of its own is treated as T0.
    if (taxCode.isEmpty())
        taxCode = QStringLiteral("T0");
    // This has to be set before the suggestion is made, because SetFeeGross and SetFeeNet both
    // split by it.
    m_vatRate = Currency(m_booking->GetVATRateIfCharged(
        m_booking->qryBooking()->FieldByName(QStringLiteral("VAT_PERIOD_ID"))->AsString(), taxCode));

    const QString rate =
        QuorvelConfigManager()->BookingConfigGroup()->GetBookingCancellationChargePercentage().trimmed();
    const Currency value = TRateInterpreter::GetRateValue(rate);
    // The form of the configured rate decides how its value is used. For a dependent rate of 10 on
    // a rental gross of 240.00 the fee is 24.00 gross, which at 20 percent VAT is 20.00 net and
    // 4.00 VAT.
    if (TRateInterpreter::IsDependentRate(rate)) {
        SetFeeGross(PercentToPennies(rentalGross, value));
    } else if (TRateInterpreter::IsGrossRate(rate)) {
        SetFeeGross(value);
    } else {
        // Any other rate is a net amount, so the two edits change roles and the gross becomes the
        // derived figure.
        m_grossEditable = false;
        edtFeeGross->setReadOnly(true);
        edtFeeNet->setReadOnly(false);
        SetFeeNet(value);
    }
}

// Splits the current entry once more before reading it, so net and VAT belong together, and then
// offers the fee to the callback.
void TfrmCancellationCharge::ChargeCancellation()
{
    // A typed amount counts even when the edit still has the focus.
    if (m_grossEditable)
        SetFeeGross(Money(edtFeeGross->value()));
    else
        SetFeeNet(Money(edtFeeNet->value()));
    IBookingScreens::TCancellationFee fee;
    fee.Item = QuorvelConfigManager()->BookingConfigGroup()->GetBookingCancellationChargeDescItem();
    fee.Net = FeeNet();
    fee.Vat = FeeVat();
    // An exception from the check or from the callback is reported and the dialog stays open, so
    // mrOk means that the fee was applied.
    if (ShowingFailure([&] {
            if (fee.Net < Currency() || fee.Net + fee.Vat < Currency())
                throw Exception(QStringLiteral("The cancellation fee cannot be negative."));
            m_applyFee(fee);
        }))
        SetModalResult(mrOk);
}

int TfrmCancellationCharge::ShowForBooking(TCSBOOKING* ABooking, TApplyFee AApplyFee)
{
    TfrmCancellationCharge window(ABooking, std::move(AApplyFee));
    window.Prepare();
    const int result = window.ShowModal();
    // Any other way of ending the dialog counts as abandoning the cancellation, so the caller has
    // just three results to handle.
    return result == mrOk || result == mrCancel ? result : int(mrAbort);
}
