/*
 * Keeps a booking's payments, deposits, invoices and stored cards loaded, and its money totals in
 * step with them. OpenPayments reads all payment rows into qryBKPayments and copies them into two
 * filtered memory tables, from which the summary texts are built. The totals come from the full,
 * unfiltered rows; ComputePaymentSummary writes a changed balance to the booking row and tells the
 * registered listeners. Taking a payment goes either to the web portal or to the payments window
 * behind IBookingPayments, and the window's totals are then stored on the booking. Methods that
 * read the booking row need an open booking.
 */
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingRows.h"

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
    // A row set without a Type column gives an empty type instead of an error, and blanks around
    // the code are cut before it is compared.
    TField* f = ADataSet->FindField(QStringLiteral("Type"));
    return f ? f->AsString().trimmed() : QString();
}

bool IsActive(TDataSet* ADataSet)
{
    // Accepts null, which the two memory tables are until OpenPayments has run for the first time.
    return ADataSet && ADataSet->Active();
}

QString PaddedTo(const QString& AText, int AWidth)
{
    // Pads but does not cut: "Cash" at width 20 gets 16 blanks, while a text of 25 characters
    // comes back whole with none.
    return AText + QString(qMax(0, AWidth - int(AText.size())), u' ');
}

// Money written as Currency, so that the stored value is exactly the sum.
bool WriteMoney(TDataSet* ADataSet, const QString& AField, Currency AValue, bool APostAfter)
{
    return TQuorvelDataLayer::SetFieldValue(ADataSet, AField, QVariant::fromValue(AValue), APostAfter);
}

TPaymentSettingsConfigGroup* PaymentSettings()
{
    // Null when there is no configuration manager, so callers test the result before they read a
    // setting.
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
    // A missing Status column is passed on as an empty status.
    TField* status = ADataSet->FindField(QStringLiteral("Status"));
    return TPaymentTotals::IsDepositRow(TypeOf(ADataSet), status ? status->AsString().trimmed() : QString());
}

// With AForce the rows are read again from the database; without it an open query is reused and
// just the two copies and the texts are rebuilt. Ends by telling the balance listeners, so a
// listener must be ready for a call on any opening.
void TCSBOOKING::OpenPayments(bool AForce)
{
    // Created once and kept. The filters set here stay with the tables through each later refill.
    if (!m_memPayments) {
        m_memPayments = m_rows->NewMemTable(QStringLiteral("memPayments"), false);
        m_memDeposits = m_rows->NewMemTable(QStringLiteral("memDeposits"), false);
        m_memPayments->SetOnFilterRecord([](TDataSet* ADataSet, bool& AAccept) { AAccept = IsPaymentRow(ADataSet); });
        m_memDeposits->SetOnFilterRecord(
            [](TDataSet* ADataSet, bool& AAccept) { AAccept = IsHeldDepositRow(ADataSet); });
    }
    qryBKPayments()->SetAutoPopulateOnOpen(true);
    m_memPayments->Close();
    m_memDeposits->Close();
    if (AForce || !qryBKPayments()->Active()) {
        qryBKPayments()->Close();
        QuorvelDataLayer()->PrepareQuery(qryBKPayments(), QStringLiteral("TCSBOOKING.qryBKPayments"), QString());
        qryBKPayments()->ParamByName(QStringLiteral("PBKNO")).Value = GetBookingNo();
        qryBKPayments()->Open();
    }
    {
        // The filter sits on the query that the totals are computed from. Left on after a failed
        // copy, it would hide the other kind of row from the balance.
        const auto unfilter = ScopeExit([this] {
            qryBKPayments()->SetFiltered(false);
            qryBKPayments()->SetOnFilterRecord(nullptr);
        });
        const auto copy = [this](TkbmMemTable* ATarget, bool (*AAccept)(TDataSet*)) {
            // The filter on the source decides which rows are copied; afterwards the target's own
            // filter is switched on as well.
            qryBKPayments()->SetOnFilterRecord(
                [AAccept](TDataSet* ADataSet, bool& AAccept2) { AAccept2 = AAccept(ADataSet); });
            qryBKPayments()->SetFiltered(true);
            ATarget->LoadFromDataSet(qryBKPayments(), mtcpoStructure);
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
    // The id is raised before it is stored, so the value returned is the one that
    // RemoveBalanceListener looks for.
    m_balanceListeners.append({++m_nextListenerId, std::move(AListener)});
    return m_nextListenerId;
}

void TCSBOOKING::RemoveBalanceListener(int AId)
{
    m_balanceListeners.removeIf([AId](const TBalanceListener& l) { return l.Id == AId; });
}

// A call made during a running round, or while Reloading is set, is dropped and not queued.
void TCSBOOKING::NotifyBalanceListeners()
{
    // A listener reads the balance again, which computes it: that is not a second change.
    if (m_notifyingBalance || Reloading)
        return;
    m_notifyingBalance = true;
    const auto done = ScopeExit([this] { m_notifyingBalance = false; });
    // Works on a copy, so a callback may add or remove listeners without upsetting the loop. A
    // listener removed during the round is still called in that round.
    const QList<TBalanceListener> listeners = m_balanceListeners;
    for (const TBalanceListener& l : listeners)
        l.Callback();
}

// Rebuilds both texts from the memory tables and leaves the cursors of the tables at the end. A
// table that is not open gives an empty text.
void TCSBOOKING::BuildPaymentSummaryTexts()
{
    const bool split = PaymentSettings() && PaymentSettings()->GetPaymentSplitInsurancePayments();
    QStringList payments, deposits;
    if (IsActive(m_memPayments))
        for (m_memPayments->First(); !m_memPayments->Eof(); m_memPayments->Next()) {
            const QString method = m_memPayments->FieldByName(QStringLiteral("Method of Payment"))->AsString();
            const QString amount = CurrToStrF(FieldCurrency(m_memPayments, QStringLiteral("Payment")), ffCurrency, 2);
            QString line = PaddedTo(method, 20) + amount;
            // Brings the category to a fixed column: after 20 characters of method, an amount of 6
            // characters gets 14 blanks, so the category starts after 40.
            if (split)
                line += PaddedTo(QString(), 20 - int(amount.size()))
                        + m_memPayments->FieldByName(QStringLiteral("ITEM_CATEGORY_ID"))->AsString();
            payments.append(line);
        }
    if (IsActive(m_memDeposits))
        for (m_memDeposits->First(); !m_memDeposits->Eof(); m_memDeposits->Next()) {
            const QString method = m_memDeposits->FieldByName(QStringLiteral("Method of Payment"))->AsString();
            // Deposits are laid out differently from payments: two tabs follow the method, then
            // the blanks that fill it up to 20, then the amount.
            deposits.append(method + QStringLiteral("\t\t") + PaddedTo(QString(), 20 - int(method.size()))
                            + CurrToStrF(FieldCurrency(m_memDeposits, QStringLiteral("Payment")), ffCurrency, 2));
        }
    PaymentsSummaryText = payments.join(QStringLiteral("\r\n"));
    DepositsSummaryText = deposits.join(QStringLiteral("\r\n"));
}

// Fills ASummary and, as a side effect, corrects OUTSTANDING_BALANCE on the booking row. Several
// callers run it for that write alone and ignore the summary.
void TCSBOOKING::ComputePaymentSummary(TPaymentSummary& ASummary, Currency ARequiredDeposit, Currency AGrossTotal)
{
    if (!qryBKPayments()->Active())
        OpenPayments(true);
    const TPaymentTotals totals = TPaymentTotals::Of(qryBKPayments(), {AGrossTotal, ARequiredDeposit, Currency()});
    ASummary.Payments = totals.RentalPaid;
    ASummary.Deposits = totals.DepositPaid;
    ASummary.TotalPaid = totals.TotalPaid;
    ASummary.ChargesOutstanding = totals.RentalBalance;
    ASummary.DepositOutstanding = totals.DepositBalance;
    ASummary.TotalOutstanding = totals.Outstanding();
    // Writing just a different value keeps an unchanged booking free of edits, and it ends the
    // recursion when a listener asks for the balance again.
    if (IsActive(qryBooking()) && !qryBooking()->IsEmpty()
        && FieldCurrency(qryBooking(), QStringLiteral("OUTSTANDING_BALANCE")) != ASummary.TotalOutstanding) {
        // Posted at once if the row was being browsed. An edit already under way is left open for
        // whoever began it.
        WriteMoney(qryBooking(), QStringLiteral("OUTSTANDING_BALANCE"), ASummary.TotalOutstanding,
                   qryBooking()->State() == dsBrowse);
        NotifyBalanceListeners();
    }
}

// Takes the deposit and gross total from the booking row as it stands, unsaved edits included, so
// call it after those fields have been updated.
void TCSBOOKING::GetPaymentSummary(TPaymentSummary& ASummary)
{
    CheckBookingOpen();
    ComputePaymentSummary(ASummary, FieldCurrency(qryBooking(), QStringLiteral("Required Deposit")),
                          FieldCurrency(qryBooking(), QStringLiteral("Gross Total")));
}

// Not a plain read: through the summary it can open the payments, write the booking row and call
// the listeners.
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

// Takes the user to the payments of a saved, confirmed booking, then brings the booking's totals
// into line with what the payments window returns.
void TCSBOOKING::DisplayPayments()
{
    CheckBookingOpen();
    // Declining to confirm throws rather than returns, so the calling step is stopped too.
    if (GetStatusIsEnquiry()) {
        if (MessageDlg(QStringLiteral("Payments cannot be taken on an unconfirmed booking.\r\nWould you like to "
                                      "confirm the booking now?"),
                       mtConfirmation, mbYesNo)
            != mrYes)
            throw EQVException(QStringLiteral("Payments cannot be taken on an unconfirmed booking."));
        ConfirmBooking();
    }
    // Saved before either route, because the portal is given the booking number alone and has to
    // find the booking stored.
    SaveBooking();
    // The portal route ends here and brings no totals back; RefreshPortalTotals reads them later.
    if (GetTariffSystem() == 2 || UseWexPayments) {
        TDisplayWEXUI* portal = TDisplayWEXUI::GetInstance();
        const QString site = QuorvelApplicationClass() ? QuorvelApplication()->GetCurrentSiteID() : QString();
        portal->DisplayPage(QStringLiteral("DISPLAY_PAYMENTS"), QStringLiteral("Display Payments"), QString(),
                            {QStringLiteral("locationId"), portal->EncodePkey(site)},
                            {QStringLiteral("BOOKING_ID"), portal->EncodePkey(GetBookingNo())});
        return;
    }
    IBookingPayments* payments = TUIManagerRegistry::Require<IBookingPayments>();
    // Stays zero unless insurance is paid separately. A gross total of 300 with 45 insurance is
    // then asked for as 255 plus 45; without the split the whole 300 is in GrossLessInsurance.
    Currency insurance;
    if (PaymentSettings() && PaymentSettings()->GetPaymentSplitInsurancePayments())
        insurance = TBookingManager::GetInstance()->GetInsuranceChargeTotal(GetBookingNo());
    IBookingPayments::TPaymentsRequest request;
    request.InvoiceSite = BookingText(QStringLiteral("InvoiceSite"));
    if (IsActive(qryBKClient()) && !qryBKClient()->IsEmpty())
        request.ClientEMail = qryBKClient()->FieldByName(QStringLiteral("EMail"))->AsString();
    request.SiteId = QuorvelApplicationClass() ? QuorvelApplication()->GetCurrentSiteID() : QString();
    request.BookingNo = GetBookingNo();
    request.InsuranceAmount = insurance;
    request.RequiredDeposit = FieldCurrency(qryBooking(), QStringLiteral("Required Deposit"));
    request.GrossLessInsurance = FieldCurrency(qryBooking(), QStringLiteral("Gross Total")) - insurance;
    request.ClientNo = GetClientNo();
    // The booking window behind the payments window shows each stored payment at once.
    request.PaymentsSaved = [this] { OpenPayments(true); };
    const IBookingPayments::TPaymentsResult result = payments->ShowPayments(request);
    // Compared first, so closing the window without a change does not edit the booking row.
    if (FieldCurrency(qryBooking(), QStringLiteral("Total Payment")) != result.Payments
        || FieldCurrency(qryBooking(), QStringLiteral("Total Deposit")) != result.Deposits) {
        EditDataset(qryBooking());
        qryBooking()->FieldByName(QStringLiteral("Total Payment"))->SetAsCurrency(result.Payments);
        qryBooking()->FieldByName(QStringLiteral("Total Deposit"))->SetAsCurrency(result.Deposits);
        qryBooking()->Post();
    }
    SaveBooking();
}

void TCSBOOKING::UpdatePaymentTotals()
{
    WritePaymentTotals();
    SaveBooking();
}

// Puts the current totals in the booking row without posting them. The caller has to save, as
// UpdatePaymentTotals does.
void TCSBOOKING::WritePaymentTotals()
{
    CheckBookingOpen();
    // Forced, so that payments stored elsewhere since the last opening are counted.
    OpenPayments(true);
    TPaymentSummary summary;
    GetPaymentSummary(summary);
    if (FieldCurrency(qryBooking(), QStringLiteral("Total Payment")) != summary.Payments
        || FieldCurrency(qryBooking(), QStringLiteral("Total Deposit")) != summary.Deposits) {
        WriteMoney(qryBooking(), QStringLiteral("Total Payment"), summary.Payments, false);
        WriteMoney(qryBooking(), QStringLiteral("Total Deposit"), summary.Deposits, false);
    }
}

bool TCSBOOKING::GetHasPayments()
{
    IBookingPayments* payments = TUIManagerRegistry::Require<IBookingPayments>();
    // Judged by the balance and not by the rows: a balance of exactly zero reads as no payments.
    return payments->GetPaymentBalance(BookingText(QStringLiteral("InvoiceSite")), GetBookingNo()) != Currency();
}

// Reminds the user to take payment for an extension. It applies to cash customers who owe
// something, and just where the settings ask for payment before checkout.
void TCSBOOKING::ExtensionPaymentPrompt()
{
    TPaymentSettingsConfigGroup* settings = PaymentSettings();
    // The balance is tested last because asking for it may write to the booking; the cheaper tests
    // settle most cases before that.
    if (!GetCashHire() || !settings || !settings->GetPaymentEnsurePaymentIsTakenBeforeCheckout()
        || !(GetOutstandingBalance() > Currency()))
        return;
    MessageDlg(QStringLiteral("You should take payment for this extension"), mtInformation, {mbOK});
    DisplayPayments();
    OpenPayments(true);
    // The summary is not used; the call is made to refresh the outstanding balance after the
    // payments were read again.
    TPaymentSummary summary;
    GetPaymentSummary(summary);
}

void TCSBOOKING::ShowBookingInvoice(int AInvoiceType, const QString& AInvoiceId)
{
    IBookingPayments* payments = TUIManagerRegistry::Require<IBookingPayments>();
    // The subscription has to be in place before the invoice opens, so that changes made there
    // reach this booking.
    if (!m_handles998)
        SubscribeToEvents();
    payments->ShowInvoice(AInvoiceType, AInvoiceId);
}

void TCSBOOKING::GetInvoices(bool AForce)
{
    // Without AForce an open list is kept as it is, even if invoices have changed since.
    if (!AForce && qInvoices()->Active())
        return;
    // The paid amounts are brought up to date before the query opens, so that it reads the new
    // ones. Find is used instead of Require: without a payments manager the list still opens.
    if (IBookingPayments* payments = TUIManagerRegistry::Find<IBookingPayments>())
        payments->UpdateInvoicePaidAmounts(GetBookingNo());
    qInvoices()->Close();
    qInvoices()->ParamByName(QStringLiteral("pBookingNo")).Value = GetBookingNo();
    // The parameter takes the type as text, here "13".
    qInvoices()->ParamByName(QStringLiteral("pComponentType")).Value = QString::number(ComponentInvoiceType);
    qInvoices()->Open();
}

void TCSBOOKING::OpenBookingExtensions(bool AForce)
{
    if (!AForce && qryBKExtension()->Active())
        return;
    qryBKExtension()->Close();
    qryBKExtension()->ParamByName(QStringLiteral("BKNO")).Value = GetBookingNo();
    qryBKExtension()->SetAutoPopulateOnOpen(true);
    qryBKExtension()->Open();
}

void TCSBOOKING::OpenCreditCards()
{
    // There is no forced variant: a list that is open is not read again.
    if (qryCreditCards()->Active())
        return;
    qryCreditCards()->ParamByName(QStringLiteral("pBookingNumber")).Value = GetBookingNo();
    if (!m_creditCardsPrepared) {
        // The stored columns become kept fields beside the masked display; no clear card text
        // is held in the list.
        qryCreditCards()->Open();
        // The first opening makes the columns known; the table must be closed again before fields
        // can be created on it.
        qryCreditCards()->Close();
        qryCreditCards()->CreateFields();
        TField* field = TField::CreateField(ftString);
        field->SetFieldName(QStringLiteral("ENCRYPTED_DISPLAY"));
        field->SetSize(100);
        field->SetFieldKind(fkCalculated);
        field->SetDataSet(qryCreditCards());
        qryCreditCards()->OnCalcFields = [this](TDataSet* ADataSet) { qryCreditCardsCalcFields(ADataSet); };
        // Keeps a later opening from adding ENCRYPTED_DISPLAY a second time.
        m_creditCardsPrepared = true;
    }
    qryCreditCards()->Open();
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
            // A number that cannot be deciphered leaves the mask empty. The row still shows its
            // card type, and the rest of the list still loads.
            masked.clear();
        }
    }
    ADataSet->FieldByName(QStringLiteral("ENCRYPTED_DISPLAY"))
        ->SetAsString(ADataSet->FieldByName(QStringLiteral("CARD_TYPE"))->AsString() + u' ' + masked);
}

// Takes the stored totals into the booking row first and then reads the charge lines again from
// the database, which drops the lines held until now.
void TCSBOOKING::RefreshBookingFinancials()
{
    RereadBookingTotals();
    qryCHRGLINE()->Close();
    qryCHRGLINE()->ParamByName(QStringLiteral("BOOKNO")).Value = GetBookingNo();
    qryCHRGLINE()->SetAutoPopulateOnOpen(true);
    qryCHRGLINE()->Open();
}

void TCSBOOKING::RereadBookingTotals()
{
    CheckBookingOpen();
    qBookingFinancials()->Close();
    qBookingFinancials()->ParamByName(QStringLiteral("booking_no")).Value = GetBookingNo();
    qBookingFinancials()->Open();
    const auto close = ScopeExit([this] { qBookingFinancials()->Close(); });
    // With no row found the booking keeps its present totals. Columns are matched by name: those
    // the booking lacks are skipped, and its key is left out of the copy.
    if (!qBookingFinancials()->IsEmpty())
        for (TField* source : qBookingFinancials()->Fields())
            if (qryBooking()->FindField(source->FieldName()) && source->FieldName() != QLatin1String("Booking No"))
                TQuorvelDataLayer::SetReadOnlyFieldValue(qryBooking(), source->FieldName(), source->AsVariant(), false);
    // Posted once after all fields are in. A row that is being inserted is left for its own save.
    if (qryBooking()->State() == dsEdit)
        qryBooking()->Post();
}

void TCSBOOKING::RefreshPortalTotals()
{
    // Other tariff systems have no portal totals, so the call does nothing for them.
    if (GetTariffSystem() != 2)
        return;
    TWEX portal;
    portal.SetTimeOut(20000);
    // The order matters: the portal updates its data first, then the booking totals are read, then
    // the payments, because the summary is worked out against the new gross total.
    portal.ForceUpdateOfWEXData(GetBookingNo());
    RefreshBookingFinancials();
    OpenPayments(true);
    TPaymentSummary summary;
    GetPaymentSummary(summary);
    if (FieldCurrency(qryBooking(), QStringLiteral("Total Payment")) != summary.Payments
        || FieldCurrency(qryBooking(), QStringLiteral("Total Deposit")) != summary.Deposits) {
        TQuorvelDataLayer::SetReadOnlyFieldValue(qryBooking(), QStringLiteral("Total Payment"),
                                                 QVariant::fromValue(summary.Payments), false);
        TQuorvelDataLayer::SetReadOnlyFieldValue(qryBooking(), QStringLiteral("Total Deposit"),
                                                 QVariant::fromValue(summary.Deposits), false);
    }
    // Comes last and posts the row, which also stores the totals set above. The pending mark thus
    // goes away together with the figures it stood for.
    TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("PendingReCalc"), 0, true);
}

double TCSBOOKING::GetVATRateIfCharged(const QString& AVatPeriodId, const QString& ATaxCode)
{
    // A booking without VAT gives 0 before any rate is looked up, so its period and tax code need
    // not exist.
    if (BookingInt(QStringLiteral("Charge VAT")) == 0)
        return 0;
    const Currency rate = TVatRateManager::GetInstance()->GetVatRateForPeriodAndTaxCode(AVatPeriodId, ATaxCode);
    // The rate is checked before it leaves the exact Currency type for a double.
    TVatCalculator::CheckPercent(rate);
    return rate.ToDouble();
}
