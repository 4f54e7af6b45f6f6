#include "Source/booking/UCSBOOKING.h"

#include "ClientCommon/uWEX.h"
#include "Common/uPaymentsSettingsConfigGroup.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uPaymentTotals.h"
#include "Source/billing/uVatCalculator.h"
#include "Source/billing/uVatRate.h"
#include "Source/booking/IBookingPayments.h"
#include "Source/booking/uBooking.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/FieldAccess.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/NumberFormat.h"
#include "vcl/ScopeExit.h"

namespace {

// The component invoice of a split booking is not one of the booking's own invoices.
constexpr int ComponentInvoiceType = 13;

QString TypeOf(TDataSet* ADataSet)
{
    TField* f = ADataSet->FindField(QStringLiteral("Type"));
    return f ? f->AsString().trimmed() : QString();
}

bool IsActive(TDataSet* ADataSet)
{
    return ADataSet && ADataSet->Active();
}

QString PaddedTo(const QString& AText, int AWidth)
{
    return AText + QString(qMax(0, AWidth - int(AText.size())), u' ');
}

// Money written as Currency, so that the stored value is exactly the sum.
bool WriteMoney(TDataSet* ADataSet, const QString& AField, Currency AValue, bool APostAfter)
{
    return TQuorvelDataLayer::SetFieldValue(ADataSet, AField, QVariant::fromValue(AValue), APostAfter);
}

TPaymentSettingsConfigGroup* PaymentSettings()
{
    TQuorvelConfigManager* config = QuorvelConfigManager();
    return config ? config->PaymentSettingsConfigGroup() : nullptr;
}

} // namespace

bool TCSBOOKING::IsPaymentRow(TDataSet* ADataSet)
{
    return TPaymentTotals::IsRentalRow(TypeOf(ADataSet));
}

bool TCSBOOKING::IsHeldDepositRow(TDataSet* ADataSet)
{
    TField* status = ADataSet->FindField(QStringLiteral("Status"));
    return TPaymentTotals::IsDepositRow(TypeOf(ADataSet), status ? status->AsString().trimmed() : QString());
}

void TCSBOOKING::OpenPayments(bool AForce)
{
    if (!m_memPayments) {
        m_memPayments = NewMemTable(QStringLiteral("memPayments"), false);
        m_memDeposits = NewMemTable(QStringLiteral("memDeposits"), false);
        m_memPayments->SetOnFilterRecord([](TDataSet* ADataSet, bool& AAccept) { AAccept = IsPaymentRow(ADataSet); });
        m_memDeposits->SetOnFilterRecord([](TDataSet* ADataSet, bool& AAccept) { AAccept = IsHeldDepositRow(ADataSet); });
    }
    m_payments->SetAutoPopulateOnOpen(true);
    m_memPayments->Close();
    m_memDeposits->Close();
    if (AForce || !m_payments->Active()) {
        m_payments->Close();
        QuorvelDataLayer()->PrepareQuery(m_payments, QStringLiteral("TCSBOOKING.qryBKPayments"), QString());
        m_payments->ParamByName(QStringLiteral("PBKNO")).Value = GetBookingNo();
        m_payments->Open();
    }
    {
        const auto unfilter = ScopeExit([this] {
            m_payments->SetFiltered(false);
            m_payments->SetOnFilterRecord(nullptr);
        });
        const auto copy = [this](TkbmMemTable* ATarget, bool (*AAccept)(TDataSet*)) {
            m_payments->SetOnFilterRecord([AAccept](TDataSet* ADataSet, bool& AAccept2) { AAccept2 = AAccept(ADataSet); });
            m_payments->SetFiltered(true);
            ATarget->LoadFromDataSet(m_payments, mtcpoStructure);
            ATarget->SetFiltered(true);
            ATarget->First();
        };
        copy(m_memPayments, &IsPaymentRow);
        copy(m_memDeposits, &IsHeldDepositRow);
    }
    BuildPaymentSummaryTexts();
    // The balance is read from all rows: after the copies' filter is off.
    NotifyBalanceListeners();
}

int TCSBOOKING::AddBalanceListener(std::function<void()> AListener)
{
    m_balanceListeners.append({++m_nextListenerId, std::move(AListener)});
    return m_nextListenerId;
}

void TCSBOOKING::RemoveBalanceListener(int AId)
{
    m_balanceListeners.removeIf([AId](const TBalanceListener& l) { return l.Id == AId; });
}

void TCSBOOKING::NotifyBalanceListeners()
{
    // A listener reads the balance again, which computes it: that is not a second change.
    if (m_notifyingBalance || Reloading)
        return;
    m_notifyingBalance = true;
    const auto done = ScopeExit([this] { m_notifyingBalance = false; });
    const QList<TBalanceListener> listeners = m_balanceListeners;
    for (const TBalanceListener& l : listeners)
        l.Callback();
}

void TCSBOOKING::BuildPaymentSummaryTexts()
{
    const bool split = PaymentSettings() && PaymentSettings()->GetPaymentSplitInsurancePayments();
    QStringList payments, deposits;
    if (IsActive(m_memPayments))
        for (m_memPayments->First(); !m_memPayments->Eof(); m_memPayments->Next()) {
            const QString method = m_memPayments->FieldByName(QStringLiteral("Method of Payment"))->AsString();
            const QString amount = CurrToStrF(FieldCurrency(m_memPayments, QStringLiteral("Payment")), ffCurrency, 2);
            QString line = PaddedTo(method, 20) + amount;
            if (split)
                line += PaddedTo(QString(), 20 - int(amount.size())) + m_memPayments->FieldByName(QStringLiteral("ITEM_CATEGORY_ID"))->AsString();
            payments.append(line);
        }
    if (IsActive(m_memDeposits))
        for (m_memDeposits->First(); !m_memDeposits->Eof(); m_memDeposits->Next()) {
            const QString method = m_memDeposits->FieldByName(QStringLiteral("Method of Payment"))->AsString();
            deposits.append(method + QStringLiteral("\t\t") + PaddedTo(QString(), 20 - int(method.size()))
                            + CurrToStrF(FieldCurrency(m_memDeposits, QStringLiteral("Payment")), ffCurrency, 2));
        }
    PaymentsSummaryText = payments.join(QStringLiteral("\r\n"));
    DepositsSummaryText = deposits.join(QStringLiteral("\r\n"));
}

void TCSBOOKING::ComputePaymentSummary(TPaymentSummary& ASummary, Currency ARequiredDeposit, Currency AGrossTotal)
{
    if (!m_payments->Active())
        OpenPayments(true);
    const TPaymentTotals totals = TPaymentTotals::Of(m_payments, {AGrossTotal, ARequiredDeposit, Currency()});
    ASummary.Payments = totals.RentalPaid;
    ASummary.Deposits = totals.DepositPaid;
    ASummary.TotalPaid = totals.TotalPaid;
    ASummary.ChargesOutstanding = totals.RentalBalance;
    ASummary.DepositOutstanding = totals.DepositBalance;
    ASummary.TotalOutstanding = totals.Outstanding();
    if (IsActive(m_booking) && !m_booking->IsEmpty() && FieldCurrency(m_booking, QStringLiteral("OUTSTANDING_BALANCE")) != ASummary.TotalOutstanding) {
        WriteMoney(m_booking, QStringLiteral("OUTSTANDING_BALANCE"), ASummary.TotalOutstanding, m_booking->State() == dsBrowse);
        NotifyBalanceListeners();
    }
}

void TCSBOOKING::GetPaymentSummary(TPaymentSummary& ASummary)
{
    CheckBookingOpen();
    ComputePaymentSummary(ASummary, FieldCurrency(m_booking, QStringLiteral("Required Deposit")), FieldCurrency(m_booking, QStringLiteral("Gross Total")));
}

Currency TCSBOOKING::GetOutstandingBalance()
{
    TPaymentSummary summary;
    GetPaymentSummary(summary);
    return summary.TotalOutstanding;
}

bool TCSBOOKING::GetCashHire()
{
    return BookingInt(QStringLiteral("Cust is an Account")) == 0;
}

void TCSBOOKING::DisplayPayments()
{
    CheckBookingOpen();
    if (GetStatusIsEnquiry()) {
        if (MessageDlg(QStringLiteral("Payments cannot be taken on an unconfirmed booking.\r\nWould you like to confirm the booking now?"),
                       mtConfirmation, mbYesNo)
            != mrYes)
            throw EQVException(QStringLiteral("Payments cannot be taken on an unconfirmed booking."));
        ConfirmBooking();
    }
    SaveBooking();
    if (GetTariffSystem() == 2 || UseWexPayments) {
        TDisplayWEXUI* portal = TDisplayWEXUI::GetInstance();
        const QString site = QuorvelApplicationClass() ? QuorvelApplication()->GetCurrentSiteID() : QString();
        portal->DisplayPage(QStringLiteral("DISPLAY_PAYMENTS"), QStringLiteral("Display Payments"), QString(),
                            {QStringLiteral("locationId"), portal->EncodePkey(site)},
                            {QStringLiteral("BOOKING_ID"), portal->EncodePkey(GetBookingNo())});
        return;
    }
    IBookingPayments* payments = TUIManagerRegistry::Require<IBookingPayments>();
    Currency insurance;
    if (PaymentSettings() && PaymentSettings()->GetPaymentSplitInsurancePayments())
        insurance = TBookingManager::GetInstance()->GetInsuranceChargeTotal(GetBookingNo());
    IBookingPayments::TPaymentsRequest request;
    request.InvoiceSite = BookingText(QStringLiteral("InvoiceSite"));
    if (IsActive(m_client) && !m_client->IsEmpty())
        request.ClientEMail = m_client->FieldByName(QStringLiteral("EMail"))->AsString();
    request.SiteId = QuorvelApplicationClass() ? QuorvelApplication()->GetCurrentSiteID() : QString();
    request.BookingNo = GetBookingNo();
    request.InsuranceAmount = insurance;
    request.RequiredDeposit = FieldCurrency(m_booking, QStringLiteral("Required Deposit"));
    request.GrossLessInsurance = FieldCurrency(m_booking, QStringLiteral("Gross Total")) - insurance;
    request.ClientNo = GetClientNo();
    // The booking window behind the payments window shows each stored payment at once.
    request.PaymentsSaved = [this] { OpenPayments(true); };
    const IBookingPayments::TPaymentsResult result = payments->ShowPayments(request);
    if (FieldCurrency(m_booking, QStringLiteral("Total Payment")) != result.Payments
        || FieldCurrency(m_booking, QStringLiteral("Total Deposit")) != result.Deposits) {
        EditDataset(m_booking);
        m_booking->FieldByName(QStringLiteral("Total Payment"))->SetAsCurrency(result.Payments);
        m_booking->FieldByName(QStringLiteral("Total Deposit"))->SetAsCurrency(result.Deposits);
        m_booking->Post();
    }
    SaveBooking();
}

void TCSBOOKING::UpdatePaymentTotals()
{
    WritePaymentTotals();
    SaveBooking();
}

void TCSBOOKING::WritePaymentTotals()
{
    CheckBookingOpen();
    OpenPayments(true);
    TPaymentSummary summary;
    GetPaymentSummary(summary);
    if (FieldCurrency(m_booking, QStringLiteral("Total Payment")) != summary.Payments
        || FieldCurrency(m_booking, QStringLiteral("Total Deposit")) != summary.Deposits) {
        WriteMoney(m_booking, QStringLiteral("Total Payment"), summary.Payments, false);
        WriteMoney(m_booking, QStringLiteral("Total Deposit"), summary.Deposits, false);
    }
}

bool TCSBOOKING::GetHasPayments()
{
    IBookingPayments* payments = TUIManagerRegistry::Require<IBookingPayments>();
    return payments->GetPaymentBalance(BookingText(QStringLiteral("InvoiceSite")), GetBookingNo()) != Currency();
}

void TCSBOOKING::ExtensionPaymentPrompt()
{
    TPaymentSettingsConfigGroup* settings = PaymentSettings();
    if (!GetCashHire() || !settings || !settings->GetPaymentEnsurePaymentIsTakenBeforeCheckout() || !(GetOutstandingBalance() > Currency()))
        return;
    MessageDlg(QStringLiteral("You should take payment for this extension"), mtInformation, {mbOK});
    DisplayPayments();
    OpenPayments(true);
    TPaymentSummary summary;
    GetPaymentSummary(summary);
}

void TCSBOOKING::ShowBookingInvoice(int AInvoiceType, const QString& AInvoiceId)
{
    IBookingPayments* payments = TUIManagerRegistry::Require<IBookingPayments>();
    if (!m_handles998)
        SubscribeToEvents();
    payments->ShowInvoice(AInvoiceType, AInvoiceId);
}

void TCSBOOKING::GetInvoices(bool AForce)
{
    if (!AForce && m_invoices->Active())
        return;
    if (IBookingPayments* payments = TUIManagerRegistry::Find<IBookingPayments>())
        payments->UpdateInvoicePaidAmounts(GetBookingNo());
    m_invoices->Close();
    m_invoices->ParamByName(QStringLiteral("pBookingNo")).Value = GetBookingNo();
    m_invoices->ParamByName(QStringLiteral("pComponentType")).Value = QString::number(ComponentInvoiceType);
    m_invoices->Open();
}

void TCSBOOKING::OpenBookingExtensions(bool AForce)
{
    if (!AForce && m_extensions->Active())
        return;
    m_extensions->Close();
    m_extensions->ParamByName(QStringLiteral("BKNO")).Value = GetBookingNo();
    m_extensions->SetAutoPopulateOnOpen(true);
    m_extensions->Open();
}

void TCSBOOKING::OpenCreditCards()
{
    if (m_creditCards->Active())
        return;
    m_creditCards->ParamByName(QStringLiteral("pBookingNumber")).Value = GetBookingNo();
    if (!m_creditCardsPrepared) {
        // The stored columns become kept fields beside the masked display; no clear card text
        // is held in the list.
        m_creditCards->Open();
        m_creditCards->Close();
        m_creditCards->CreateFields();
        TField* field = TField::CreateField(ftString);
        field->SetFieldName(QStringLiteral("ENCRYPTED_DISPLAY"));
        field->SetSize(100);
        field->SetFieldKind(fkCalculated);
        field->SetDataSet(m_creditCards);
        m_creditCards->OnCalcFields = [this](TDataSet* ADataSet) { qryCreditCardsCalcFields(ADataSet); };
        m_creditCardsPrepared = true;
    }
    m_creditCards->Open();
}

void TCSBOOKING::qryCreditCardsCalcFields(TDataSet* ADataSet)
{
    IBookingPayments* payments = TUIManagerRegistry::Find<IBookingPayments>();
    // The number is deciphered only to be masked, and not kept.
    QString masked;
    const QString stored = ADataSet->FieldByName(QStringLiteral("CARD_NUMBER"))->AsString();
    if (payments && !stored.isEmpty()) {
        try {
            masked = payments->MaskCardNumber(payments->DecipherCardText(stored));
        } catch (const std::exception&) {
            masked.clear();
        }
    }
    ADataSet->FieldByName(QStringLiteral("ENCRYPTED_DISPLAY"))->SetAsString(ADataSet->FieldByName(QStringLiteral("CARD_TYPE"))->AsString() + u' ' + masked);
}

void TCSBOOKING::RefreshBookingFinancials()
{
    RereadBookingTotals();
    m_chargeLines->Close();
    m_chargeLines->ParamByName(QStringLiteral("BOOKNO")).Value = GetBookingNo();
    m_chargeLines->SetAutoPopulateOnOpen(true);
    m_chargeLines->Open();
}

void TCSBOOKING::RereadBookingTotals()
{
    CheckBookingOpen();
    m_financials->Close();
    m_financials->ParamByName(QStringLiteral("booking_no")).Value = GetBookingNo();
    m_financials->Open();
    const auto close = ScopeExit([this] { m_financials->Close(); });
    if (!m_financials->IsEmpty())
        for (TField* source : m_financials->Fields())
            if (m_booking->FindField(source->FieldName()) && source->FieldName() != QLatin1String("Booking No"))
                TQuorvelDataLayer::SetReadOnlyFieldValue(m_booking, source->FieldName(), source->AsVariant(), false);
    if (m_booking->State() == dsEdit)
        m_booking->Post();
}

void TCSBOOKING::RefreshPortalTotals()
{
    if (GetTariffSystem() != 2)
        return;
    TWEX portal;
    portal.SetTimeOut(20000);
    portal.ForceUpdateOfWEXData(GetBookingNo());
    RefreshBookingFinancials();
    OpenPayments(true);
    TPaymentSummary summary;
    GetPaymentSummary(summary);
    if (FieldCurrency(m_booking, QStringLiteral("Total Payment")) != summary.Payments
        || FieldCurrency(m_booking, QStringLiteral("Total Deposit")) != summary.Deposits) {
        TQuorvelDataLayer::SetReadOnlyFieldValue(m_booking, QStringLiteral("Total Payment"), QVariant::fromValue(summary.Payments), false);
        TQuorvelDataLayer::SetReadOnlyFieldValue(m_booking, QStringLiteral("Total Deposit"), QVariant::fromValue(summary.Deposits), false);
    }
    TQuorvelDataLayer::SetFieldValue(m_booking, QStringLiteral("PendingReCalc"), 0, true);
}

double TCSBOOKING::GetVATRateIfCharged(const QString& AVatPeriodId, const QString& ATaxCode)
{
    if (BookingInt(QStringLiteral("Charge VAT")) == 0)
        return 0;
    const Currency rate = TVatRateManager::GetInstance()->GetVatRateForPeriodAndTaxCode(AVatPeriodId, ATaxCode);
    TVatCalculator::CheckPercent(rate);
    return rate.ToDouble();
}
