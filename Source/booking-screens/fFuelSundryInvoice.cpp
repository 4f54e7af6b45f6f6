/*
 * Works out a fuel charge from litres and a price per litre and turns it into a sundry invoice for
 * a booking. One charge object holds the amounts: RecalculateCharge feeds it from the two edits,
 * and the invoice is made from it, not from the texts on screen. The values last computed are
 * remembered, so an edit left unchanged does nothing and an uncomputed one is caught before
 * creation. Prepare must run before the dialog is shown, since it sets the litres and the rate's
 * caption.
 */
#include "Source/booking-screens/fFuelSundryInvoice.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uCurrencyConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/billing/uBillingDialogs.h"
#include "Source/billing/uInvoiceManager.h"
#include "Source/booking/IBookingPayments.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/tariffs/uDescItems.h"
#include "Source/tariffs/uFuelCharge.h"
#include "Source/tariffs/uFuelPrice.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Two decimals with a point, whatever the locale. It is for display; the invoice takes the
// unrounded Currency values.
QString Money(Currency AValue)
{
    return QString::number(AValue.ToDouble(), 'f', 2);
}

} // namespace

// The charge gets its VAT choice and the current moment here, and both serve for the whole life of
// the dialog. The booking is not owned and must outlive it.
TfrmFuelSundryInvoice::TfrmFuelSundryInvoice(const QString& ARegistrationNo, bool AChargeVat, TCSBOOKING* ABooking,
                                             QWidget* AParent)
    : TfrmQuorvelForm(AParent),
      m_booking(ABooking),
      m_registrationNo(ARegistrationNo),
      m_chargeVat(AChargeVat),
      m_charge(std::make_unique<TFuelCharge>(AChargeVat, Now()))
{
    setObjectName(QStringLiteral("frmFuelSundryInvoice"));
    SetCaption(QStringLiteral("Fuel Sundry Invoice"));
    resize(420, 240);
    const auto number = [this](const char* AName) {
        auto* e = new QDoubleSpinBox(this);
        e->setObjectName(QString::fromLatin1(AName));
        // Four decimals, in step with the four places the charge is computed from.
        e->setDecimals(4);
        e->setRange(0, 1e6);
        e->setStyleSheet(QStringLiteral("background: #FFFF00;"));
        return e;
    };
    const auto shown = [this](const char* AName) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(AName));
        e->setReadOnly(true);
        return e;
    };
    edtLitres = number("edtLitres");
    edtRatePerLitre = number("edtRatePerLitre");
    edtNet = shown("edtNet");
    edtNet->setEnabled(false);
    edtVat = shown("edtVat");
    edtVat->setEnabled(false);
    edtGross = shown("edtGross");
    lblRatePerLitre = new QLabel(this);
    lblRatePerLitre->setObjectName(QStringLiteral("lblRatePerLitre"));
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("No of Litres"), edtLitres);
    fields->addRow(lblRatePerLitre, edtRatePerLitre);
    fields->addRow(QStringLiteral("Net"), edtNet);
    fields->addRow(QStringLiteral("VAT"), edtVat);
    fields->addRow(QStringLiteral("Gross"), edtGross);
    btnCreateInvoice = new QPushButton(QStringLiteral("Create Invoice"), this);
    btnCreateInvoice->setObjectName(QStringLiteral("btnCreateInvoice"));
    // The doubled ampersand shows as a single one; alone it would mark a shortcut key.
    btnCreateAndViewInvoice = new QPushButton(QStringLiteral("Create && View Invoice"), this);
    btnCreateAndViewInvoice->setObjectName(QStringLiteral("btnCreateAndViewInvoice"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCreateInvoice);
    buttons->addWidget(btnCreateAndViewInvoice);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // A changed value is computed when its edit is left.
    connect(edtLitres, &QDoubleSpinBox::editingFinished, this, [this] {
        // editingFinished also fires when the edit is left untouched, so the value is compared
        // with the last one computed.
        if (edtLitres->value() != m_enteredLitres)
            RecalculateCharge();
    });
    connect(edtRatePerLitre, &QDoubleSpinBox::editingFinished, this, [this] {
        if (edtRatePerLitre->value() != m_enteredRate)
            RecalculateCharge();
    });
    connect(btnCreateInvoice, &QPushButton::clicked, this, [this] { CreateInvoiceClick(false); });
    connect(btnCreateAndViewInvoice, &QPushButton::clicked, this, [this] { CreateInvoiceClick(true); });
    SetModalResultOnClick(btnCancel, mrCancel);

    edtRatePerLitre->setValue(
        TFuelPriceManager::GetInstance()->GetBookingFuelPricePerLitre(m_booking->GetBookingNo()).ToDouble());
    // Read back from the edit, which rounds to its four decimals. Storing the price itself could
    // make an untouched rate look changed.
    m_enteredRate = edtRatePerLitre->value();
}

TfrmFuelSundryInvoice::~TfrmFuelSundryInvoice() = default;

void TfrmFuelSundryInvoice::Prepare(double ALitres)
{
    // The edit and the remembered value are reset together, so that 0 does not count as a new
    // entry.
    edtLitres->setValue(0);
    m_enteredLitres = 0;
    // -1 means no litres are known, and the amounts stay uncomputed. A given 0 is computed like
    // other values.
    if (ALitres != -1) {
        edtLitres->setValue(ALitres);
        RecalculateCharge();
    }
    // The setting picks the caption only at this point; it tells the user whether the rate to type
    // includes VAT.
    const bool net = QuorvelConfigManager()->BookingConfigGroup()->GetBookingFuelRateIsNet();
    lblRatePerLitre->setText(
        QuorvelConfigManager()->CurrencyConfigGroup()->GetCurrencyString()
        + (net ? QStringLiteral(" Rate Per Litre (Net)") : QStringLiteral(" Rate Per Litre (Gross)")));
}

TModalResult TfrmFuelSundryInvoice::Execute(double ALitres)
{
    Prepare(ALitres);
    return DialogPresenter().ShowModalForm(*this);
}

// Order matters: the charge is set first, then its amounts are shown, then litres and rate are
// written back from it. The remembered values come last and are read from the edits, so the
// comparisons made later are between equally rounded numbers.
void TfrmFuelSundryInvoice::RecalculateCharge()
{
    // The edits' values to four places, once; the charge is worked out from them exactly.
    m_charge->SetPricePerLitre(Currency(edtLitres->value()), Currency(edtRatePerLitre->value()));
    edtVat->setText(Money(m_charge->VatTotal()));
    edtNet->setText(Money(m_charge->NetTotal()));
    edtGross->setText(Money(m_charge->GrossTotal()));
    edtRatePerLitre->setValue(m_charge->PricePerLitre().ToDouble());
    edtLitres->setValue(m_charge->Litres().ToDouble());
    m_enteredLitres = edtLitres->value();
    m_enteredRate = edtRatePerLitre->value();
    // Kept with the charge they belong to, so the invoice uses the VAT rate and period of this
    // computation.
    m_vatRate = m_charge->VatRate();
    m_vatPeriodId = m_charge->VatPeriodId();
}

// Expects RecalculateCharge to have run for the current edits, as CreateInvoiceClick ensures. It
// throws instead of showing a message; the caller reports the error.
QString TfrmFuelSundryInvoice::CreateFuelSundryInvoice()
{
    // The amounts of the charge the edits show, not their texts read back.
    const Currency gross = m_charge->GrossTotal();
    if (gross == Currency())
        throw Exception(QStringLiteral("Cannot create an invoice for 0 (zero)"));
    // The line text uses the charge's own litres and price, so it agrees with the amounts on the
    // invoice.
    const QString description = TDescItemManager::GetInstance()->GetFuelChargeDescription(
        m_charge->Litres(), m_charge->PricePerLitre(), m_vatRate);
    return TInvoiceManager::GetInstance()->CreateSundryInvoice(
        m_booking->GetBookingNo(), QuorvelApplication()->GetCurrentSiteID(),
        QuorvelConfigManager()->BookingConfigGroup()->GetBookingFuelSundryInvoiceNote(), true, m_vatRate, gross,
        m_charge->VatTotal(), m_charge->NetTotal(), m_vatPeriodId, description, QStringLiteral("FUEL"),
        m_registrationNo, m_booking->GetTrimmedClientNo());
}

// Creating and viewing share one try block, and the id tells which of them failed.
QString TfrmFuelSundryInvoice::CreateInvoiceClick(bool AView)
{
    // A value typed but not yet left is computed first.
    if (edtLitres->value() != m_enteredLitres || edtRatePerLitre->value() != m_enteredRate)
        RecalculateCharge();
    // Declared outside the try so that the handler can see whether an invoice was already made.
    QString id;
    try {
        id = CreateFuelSundryInvoice();
        if (AView)
            TUIManagerRegistry::Require<IBookingPayments>()->ShowInvoice(itSundrySalesInvoice, id);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
        // An empty id means nothing was created, so the dialog stays open. If just the viewing
        // failed, the invoice exists: the error is shown, but the dialog still closes with OK and
        // returns the id, which keeps the user from making a second one.
        if (id.isEmpty())
            return QString();
    }
    m_createdInvoiceID = id;
    SetModalResult(mrOk);
    return id;
}

// The id is read from the form after it closes, so the modal result is not needed: a cancelled
// dialog has never set it and gives an empty string.
QString ShowFuelSundryInvoice(TCSBOOKING* ABooking, const QString& ARegistrationNo, bool AChargeVat, double ALitres)
{
    TfrmFuelSundryInvoice form(ARegistrationNo, AChargeVat, ABooking);
    form.Prepare(ALitres);
    DialogPresenter().ShowModalForm(form);
    return form.CreatedInvoiceID();
}
