/*
 * Keeps the payments, deposits and refunds of one booking or invoice, along with the owner's
 * stored cards. Opening an owner sets the keys and amounts and fills an in-memory list from the
 * server; the totals are worked out from that list. A change goes through a pair of record
 * queries, an assignment and its payment joined by the receipt number: begin a new or loaded pair,
 * fill it, post it, which also updates the list, then apply it to send it to the server. Cards are
 * read on first use, shown masked, and sent by the same apply step.
 */
#include "Source/billing/UdmPayments.h"

#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uMemTableDefinition.h"
#include "Common/uPaymentsSettingsConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uReportConfigGroup.h"
#include "Source/billing/CCardVer.h"
#include "Source/billing/IBillingPostcodes.h"
#include "Source/billing/IPaymentReceipts.h"
#include "Source/billing/UfrmListCreditCards.h"
#include "Source/billing/UfrmPayments.h"
#include "Source/billing/UfrmViewCreditCard.h"
#include "Source/billing/UfrmViewPaymentMethods.h"
#include "Source/billing/fPaymentDepositRefundAmount.h"
#include "Source/billing/uCreditCards.h"
#include "Source/billing/uInvoiceManager.h"
#include "Source/billing/uPayments.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/FieldAccess.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/FormatSettings.h"
#include "vcl/Graphics.h"
#include "vcl/NumberFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

namespace {

// These names play two parts: they are offered in the drop-downs, and they are the methods that
// need no authorisation code. Adding one here changes both.
const QStringList FixedMethods = {QStringLiteral("ACCOUNT"), QStringLiteral("BACS"), QStringLiteral("CASH"),
                                  QStringLiteral("CHEQUE"), QStringLiteral("ONLINE")};
// Offered in the drop-downs when the setting allows it, but exempt from an authorisation code
// whatever the setting says.
const QString WriteOff = QStringLiteral("WRITE OFF");
// Left out of the drop-downs both as a stored card's type and as a method of payment name.
const QString HiddenCardType = QStringLiteral("SAGEPAY");
// Pushes the id of a card entry out of sight in a drop-down.
const QString CardIdPadding = QString(64, u' ');

TPaymentSettingsConfigGroup* Settings()
{
    return QuorvelConfigManager()->PaymentSettingsConfigGroup();
}

// A null or closed dataset counts as not editing, so callers need no check of their own.
bool IsEditingState(TDataSet* ADataSet)
{
    return ADataSet && ADataSet->Active() && (ADataSet->State() == dsInsert || ADataSet->State() == dsEdit);
}

void SetText(TDataSet* ADataSet, const QString& AField, const QString& AValue)
{
    ADataSet->FieldByName(AField)->SetAsString(AValue);
}

// The field is built by hand because it has no column in the query. Its value comes from the
// dataset's OnCalcFields handler, and it has to be attached while the dataset is closed.
void AddCalculatedField(TDataSet* ADataSet, const char* AName, int ASize)
{
    TField* field = TField::CreateField(ftString);
    field->SetFieldName(QString::fromLatin1(AName));
    field->SetSize(ASize);
    field->SetFieldKind(fkCalculated);
    field->SetDataSet(ADataSet);
}

// The list columns copied from the records after a post.
const char* const CopiedFromPayment[] = {"Receipt No",
                                         "Type",
                                         "Status",
                                         "Date",
                                         "Method of Payment",
                                         "Authorisation Code",
                                         "Payment",
                                         "Paid On",
                                         "Banking Sheet Ref",
                                         "CREDIT_CARD_ID",
                                         "Card No",
                                         "Taken at Site",
                                         "ITEM_CATEGORY_ID"};

} // namespace

// A balance of 25.00 still owed is red, -25.00 (overpaid) is green and exactly zero is black.
int TPaymentColours::BalanceColour(Currency ABalance)
{
    if (ABalance > Currency())
        return clRed;
    return ABalance < Currency() ? clGreen : clBlack;
}

TdmPayments::TdmPayments(TComponent* AOwner, const QString& AInvoiceSite)
    : TdmBaseDataClass(AOwner), m_invoiceSite(AInvoiceSite)
{
    setObjectName(QStringLiteral("dmPayments"));
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    m_payment = layer->CreateQuery(this, QStringLiteral("TdmPayments.qryPayment"));
    m_assignment = layer->CreateQuery(this, QStringLiteral("TdmPayments.qryPaymentAssignment"));
    m_cards = layer->CreateQuery(this, QStringLiteral("TdmPayments.qryCreditCards"));
    m_booking = layer->CreateQuery(this, QStringLiteral("TdmPayments.qryBooking"));
    m_client = layer->CreateQuery(this, QStringLiteral("TdmPayments.qryClient"));
    // The manager hands over a unique_ptr; releasing it and setting the parent passes ownership to
    // this module, which deletes it as a Qt child.
    m_methods = TPaymentManager::GetInstance()->NewMethodOfPayment().release();
    m_methods->setParent(this);

    TMemTableManager tables;
    m_list = tables.NewMemTable(false);
    m_list->setParent(this);
    m_list->setObjectName(QStringLiteral("mtPayments"));
    // The names must match the column names of the two list queries, since OpenList copies values
    // by name, and those of the payment record, which PostPayment copies the same way. A column
    // renamed on one side would stay empty in the list or fail on posting.
    for (const char* name : {"Payment Assignment No", "Receipt No", "Booking No", "Type", "Status", "Client No"})
        tables.AddFieldDef(m_list, QString::fromLatin1(name), 40, ftString);
    tables.AddFieldDef(m_list, QStringLiteral("Date"), 0, ftDateTime);
    for (const char* name : {"Method of Payment", "Card No", "Authorisation Code"})
        tables.AddFieldDef(m_list, QString::fromLatin1(name), 30, ftString);
    tables.AddFieldDef(m_list, QStringLiteral("Payment"), 0, ftCurrency);
    tables.AddFieldDef(m_list, QStringLiteral("Paid On"), 0, ftDateTime);
    tables.AddFieldDef(m_list, QStringLiteral("Banking Sheet Ref"), 10, ftString);
    tables.AddFieldDef(m_list, QStringLiteral("Posted_to_Accounts"), 0, ftSmallint);
    for (const char* name :
         {"CREDIT_CARD_ID", "Taken at Site", "online_payment", "ITEM_CATEGORY_ID", "InvoiceNo", "DISPLAY_TYPE"})
        tables.AddFieldDef(m_list, QString::fromLatin1(name), 40, ftString);
}

TdmPayments::~TdmPayments() = default;

// --- opening

void TdmPayments::OpenForOwner(const QString& ATakenAtSite, const QString& ABookingNo, Currency AInsuranceCharge,
                               const QString& AOwnerBookingNo, bool ARefundsMode, Currency ARequiredDeposit,
                               Currency AAmountDue, const QString& AClientNo, const QString& AInvoiceId)
{
    // Switches the module to another owner. Given a booking number, the booking owns the payments,
    // even if an invoice id narrows them; without one, the invoice does. A payment record that is
    // being edited is not touched here, so finish or cancel it before changing owner.
    m_refundsMode = ARefundsMode;
    m_bookingMode = !ABookingNo.isEmpty();
    m_invoiceId = AInvoiceId;
    if (m_bookingMode) {
        m_ownerKey = ABookingNo;
        m_cardOwnerKey = ABookingNo;
        // Without an invoice key PrepareCards passes the booking number for both of its
        // parameters.
        m_cardInvoiceKey.clear();
    } else {
        m_ownerKey = AInvoiceId;
        // A payment owned by an invoice can still use the cards of the booking behind it, so the
        // card search gets the booking number and the invoice id.
        m_cardOwnerKey = AOwnerBookingNo;
        m_cardInvoiceKey = AInvoiceId;
    }
    m_clientNo = AClientNo;
    m_takenAtSite = ATakenAtSite;
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    // Closed in both modes, so that an invoice without a booking doesn't keep the booking row of
    // the owner opened before it.
    m_booking->Close();
    if (m_bookingMode)
        layer->OpenQuery(m_booking, {ABookingNo}, true, rlkFromComment);
    m_client->Close();
    layer->OpenQuery(m_client, {AClientNo}, true, rlkFromComment);
    m_amountDue = AAmountDue;
    m_requiredDeposit = ARequiredDeposit;
    m_insuranceCharge = AInsuranceCharge;
    // The cards belong to the former owner. Closing them makes the next CreditCards call read them
    // again with the new keys.
    m_cards->Close();
    // This comes last because the list query is chosen and filled from the owner key and invoice
    // id set above.
    OpenList();
}

void TdmPayments::ShowPayments(const QString& ATakenAtSite, const QString& ABookingNo, Currency AInsuranceCharge,
                               const QString& AOwnerBookingNo, bool ARefundsMode, Currency& ATotalDeposits,
                               Currency& ATotalPayments, Currency ARequiredDeposit, Currency AAmountDue,
                               const QString& AClientNo, const QString& AInvoiceId)
{
    // Opens the owner, lets the user work in the modal window and hands back the totals
    // afterwards. Both output amounts are written however the window was closed.
    OpenForOwner(ATakenAtSite, ABookingNo, AInsuranceCharge, AOwnerBookingNo, ARefundsMode, ARequiredDeposit,
                 AAmountDue, AClientNo, AInvoiceId);
    {
        // The inner block destroys the window before the totals are read. They come from the
        // in-memory list, which holds the changes the user posted.
        TfrmPayments window(this);
        window.ShowModal();
    }
    const TPaymentTotals totals = GetTotals();
    ATotalPayments = totals.RentalPaid;
    ATotalDeposits = totals.DepositPaid;
}

// Rebuilds the list from the server, so rows that were posted to it but not applied are lost. An
// invoice id selects the invoice query; without one the booking query runs.
void TdmPayments::OpenList()
{
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    const bool invoiceForm = !m_invoiceId.isEmpty();
    std::unique_ptr<TMWClientQuery> query(
        layer->CreateQuery(nullptr, invoiceForm ? QStringLiteral("TdmPayments.qryPaymentsForInvoice")
                                                : QStringLiteral("TdmPayments.qryPaymentsForBooking")));
    // In the invoice form an owner that is the invoice itself lists all its assignments.
    const bool allInvoices = m_ownerKey == m_invoiceId;
    if (invoiceForm)
        layer->OpenQuery(query.get(), {m_ownerKey, m_invoiceId, allInvoices ? 1 : 0, m_ownerKey}, true, rlkTenThousand);
    else
        layer->OpenQuery(query.get(), {m_ownerKey, m_ownerKey}, true, rlkTenThousand);
    m_list->Close();
    m_list->Open();
    for (query->First(); !query->Eof(); query->Next()) {
        m_list->Append();
        // Query columns that the list doesn't have are skipped, so a query may return more than is
        // shown.
        for (TField* source : query->Fields())
            if (TField* target = m_list->FindField(source->FieldName()))
                target->SetValue(source->Value());
        // The display text is worked out here from type and status, with the same function
        // PostPayment uses, so a row reads the same after a reload as after a post.
        m_list->FieldByName(QStringLiteral("DISPLAY_TYPE"))
            ->SetAsString(GetDisplayType(FieldText(query.get(), QStringLiteral("Type")),
                                         FieldText(query.get(), QStringLiteral("Status"))));
        m_list->Post();
    }
    m_list->First();
}

// Opens the booking in this module, which replaces its current owner and blanks the client number
// and the site. Call OpenForOwner again before adding payments. The invoice id set before is kept,
// so if there is one the total covers that invoice's share of the booking.
Currency TdmPayments::GetTotalReceived(const QString& ABookingNo)
{
    const QString invoiceId = m_invoiceId;
    OpenForOwner(QString(), ABookingNo, Currency(), ABookingNo, false, Currency(), Currency(), QString(), invoiceId);
    // The amounts are known once the booking row has been read, so they replace the zeros passed
    // to OpenForOwner. GetTotals reads them when it is called, so setting them after the list was
    // filled is early enough.
    m_amountDue = FieldCurrency(m_booking, QStringLiteral("Gross Total"));
    m_requiredDeposit = FieldCurrency(m_booking, QStringLiteral("Required Deposit"));
    return GetTotals().TotalPaid;
}

// Works like GetTotalReceived and replaces the owner in the same way, but drops the invoice id
// first so that payments of the whole booking count.
Currency TdmPayments::GetOutstandingBalance(const QString& ABookingNo)
{
    m_invoiceId.clear();
    OpenForOwner(QString(), ABookingNo, Currency(), ABookingNo, false, Currency(), Currency(), QString(), QString());
    m_amountDue = FieldCurrency(m_booking, QStringLiteral("Gross Total"));
    m_requiredDeposit = FieldCurrency(m_booking, QStringLiteral("Required Deposit"));
    // As the booking stores it: nothing is owed within a penny.
    return GetTotals().Outstanding();
}

// Uses a module of its own, so the caller's open owner and list stay as they are. An empty id,
// meaning an invoice with no stored key, has nothing paid.
Currency TdmPayments::InvoicePaid(const QString& AInvoiceId, int AType, bool AInterimBilled, const QString& ABookingNo)
{
    if (AInvoiceId.isEmpty())
        return Currency();
    TdmPayments payments(nullptr, QString());
    // A sundry invoice is treated as having no booking even when a number is passed in, which
    // makes the invoice the owner in OpenForOwner.
    const QString bookingNo = TInvoiceManager::IsSundryType(AType) ? QString() : ABookingNo;
    // Without a booking the invoice itself owns its payments.
    const QString invoiceId =
        TInvoiceManager::TakesPaymentsByInvoice(AType, AInterimBilled) || bookingNo.isEmpty() ? AInvoiceId : QString();
    // Three cases follow from the two keys. No booking: the invoice owns its payments. Booking and
    // invoice id: the booking's payments for that invoice. Booking alone: the payments of the
    // whole booking.
    payments.OpenForOwner(QString(), bookingNo, Currency(), ABookingNo, TInvoiceManager::IsCreditNoteType(AType),
                          Currency(), Currency(), QString(), invoiceId);
    return payments.GetTotals().RentalPaid;
}

// --- records

bool TdmPayments::IsEditing()
{
    return IsEditingState(m_payment);
}

// Appends an assignment and a payment and leaves both in insert state for the caller to fill and
// post. The assignment ties the payment to its owner and invoice; the shared receipt number joins
// the two records. No amount is set here.
void TdmPayments::NewRecordPair(const QString& AType, const QString& AStatus)
{
    // Both ids are fetched before anything is appended, so a failure to get one leaves no
    // half-made pair behind.
    const QString assignmentNo = GetNextID();
    const QString receiptNo = GetNextID();
    // Records loaded or added before and not yet sent stay with the new pair.
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    if (!m_assignment->Active())
        layer->OpenQuery(m_assignment, {QString()}, true, rlkFromComment);
    if (!m_payment->Active())
        layer->OpenQuery(m_payment, {QString()}, true, rlkFromComment);
    m_assignment->Append();
    SetText(m_assignment, QStringLiteral("Payment Assignment No"), assignmentNo);
    SetText(m_assignment, QStringLiteral("Receipt No"), receiptNo);
    SetText(m_assignment, QStringLiteral("Booking No"), m_ownerKey);
    SetText(m_assignment, QStringLiteral("invoice_id"), m_invoiceId);
    m_payment->Append();
    SetText(m_payment, QStringLiteral("Receipt No"), receiptNo);
    SetText(m_payment, QStringLiteral("Taken at Site"), m_takenAtSite);
    SetText(m_payment, QStringLiteral("Status"), AStatus);
    SetText(m_payment, QStringLiteral("Client No"), m_clientNo);
    const TDateTime now = Now();
    m_payment->FieldByName(QStringLiteral("Date"))->SetAsDateTime(now);
    for (const char* name : {"Method of Payment", "Card No", "Authorisation Code", "Banking Sheet Ref"})
        SetText(m_payment, QString::fromLatin1(name), QString());
    m_payment->FieldByName(QStringLiteral("Paid On"))->SetAsDateTime(now);
    // Flag columns hold 0 for no and -1 for yes in this module; see SetMethodOfPayment and
    // PostPayment.
    m_payment->FieldByName(QStringLiteral("Posted_to_Accounts"))->SetAsInteger(0);
    m_payment->FieldByName(QStringLiteral("ONLINE_PAYMENT"))->SetAsInteger(0);
    SetText(m_payment, QStringLiteral("Type"), AType);
}

void TdmPayments::NewPayment()
{
    NewRecordPair(QStringLiteral("Payment"), QString());
}
void TdmPayments::NewBankedDeposit()
{
    NewRecordPair(QStringLiteral("Deposit"), QString());
}
// A held deposit differs from a banked one by its HELD status alone; RefundDeposit and
// GetDisplayType tell them apart by it.
void TdmPayments::NewHeldDeposit()
{
    NewRecordPair(QStringLiteral("Deposit"), QStringLiteral("HELD"));
}

// Stored as an ordinary payment. The item category is what marks it as insurance, and GetTotals
// passes the same category to the calculation.
void TdmPayments::NewInsurancePayment()
{
    NewRecordPair(QStringLiteral("Payment"), QString());
    SetText(m_payment, QStringLiteral("ITEM_CATEGORY_ID"), InsuranceCategory());
}

QString TdmPayments::InsuranceCategory() const
{
    return Settings()->GetPaymentInsuranceItemCategoryID();
}

// Loads one stored pair for editing. Both queries are closed first, which drops records posted
// there but not yet applied, so call ApplyUpdates before loading another pair. A missing record
// raises EPaymentManager; if the assignment is the missing one, the payment is not read at all.
void TdmPayments::LoadPaymentRecord(const QString& AAssignmentNo, const QString& AReceiptNo)
{
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    m_assignment->Close();
    layer->OpenQuery(m_assignment, {AAssignmentNo}, true, rlkFromComment);
    if (m_assignment->IsEmpty())
        throw EPaymentManager(QStringLiteral("Unable to find payment assignment: %1").arg(AAssignmentNo));
    m_payment->Close();
    layer->OpenQuery(m_payment, {AReceiptNo}, true, rlkFromComment);
    if (m_payment->IsEmpty())
        throw EPaymentManager(QStringLiteral("Unable to find payment Receipt No: %1").arg(AReceiptNo));
}

// Works on the current row of the list, so the cursor must stand on the payment to be changed.
// Both keys are read from the row before the records are loaded.
void TdmPayments::EditPayment()
{
    const QString assignmentNo = FieldText(m_list, QStringLiteral("Payment Assignment No"));
    const QString receiptNo = FieldText(m_list, QStringLiteral("Receipt No"));
    LoadPaymentRecord(assignmentNo, receiptNo);
    m_assignment->Edit();
    m_payment->Edit();
}

// Completes the current pair and mirrors it into the list so that totals and grid are up to date
// without a reload. Nothing reaches the server until ApplyUpdates.
void TdmPayments::PostPayment()
{
    // A refund typed as 50.00 is stored as -50.00. Posting the same record again leaves -50.00
    // alone because the sign is turned for amounts above zero only.
    TField* amount = m_payment->FieldByName(QStringLiteral("Payment"));
    // Refunds are entered positive and stored negative; one already negative stays so.
    if (FieldText(m_payment, QStringLiteral("Type")) == QLatin1String("Refund") && !amount->IsNull()
        && amount->AsCurrency() > Currency())
        amount->SetAsCurrency(-amount->AsCurrency());
    // The assignment carries its own copy of the amount, so it has to be writable even when the
    // user changed nothing but the payment.
    if (m_assignment->State() == dsBrowse)
        m_assignment->Edit();
    m_assignment->FieldByName(QStringLiteral("Payment"))
        ->SetAsCurrency(FieldCurrency(m_payment, QStringLiteral("Payment")));
    // Read before posting, because a successful post puts the dataset back in browse state and the
    // difference between new and changed would be lost.
    const bool inserted = m_payment->State() == dsInsert;
    PostDataset(m_assignment);
    PostDataset(m_payment);

    // A new payment gets a new row. A changed one is found by its receipt number, and if the list
    // doesn't hold it a row is appended instead.
    if (inserted || !m_list->Locate(QStringLiteral("Receipt No"), FieldText(m_payment, QStringLiteral("Receipt No"))))
        m_list->Append();
    else
        m_list->Edit();
    m_list->FieldByName(QStringLiteral("Payment Assignment No"))
        ->SetAsString(FieldText(m_assignment, QStringLiteral("Payment Assignment No")));
    m_list->FieldByName(QStringLiteral("Booking No"))
        ->SetAsString(FieldText(m_assignment, QStringLiteral("Booking No")));
    // Type, status and amount are among these columns, so the totals follow from the copied
    // values. The amount is copied after its sign was turned.
    for (const char* name : CopiedFromPayment) {
        const QString field = QString::fromLatin1(name);
        m_list->FieldByName(field)->SetValue(m_payment->FieldByName(field)->Value());
    }
    // The list holds the flag as text while the record holds a number: -1 becomes Yes, and a
    // missing column, null or another number becomes No.
    TField* online = m_payment->FindField(QStringLiteral("ONLINE_PAYMENT"));
    m_list->FieldByName(QStringLiteral("online_payment"))
        ->SetAsString(online && !online->IsNull() && online->AsInteger() == -1 ? QStringLiteral("Yes")
                                                                               : QStringLiteral("No"));
    m_list->FieldByName(QStringLiteral("DISPLAY_TYPE"))
        ->SetAsString(GetDisplayType(FieldText(m_payment, QStringLiteral("Type")),
                                     FieldText(m_payment, QStringLiteral("Status"))));
    m_list->Post();
}

// Drops the current pair: an open edit is cancelled first, then both queries are closed, which
// also discards records posted but not applied. The list is not changed, so a caller that has
// already posted must call OpenList as well, as RefundDeposit does.
void TdmPayments::CancelPayment()
{
    for (TMWClientQuery* q : {m_assignment, m_payment}) {
        if (IsEditingState(q))
            q->Cancel();
        q->Close();
    }
}

// Sends the assignments, payments and cards that are open in one call, so several pairs made one
// after another, as in a part refund of a deposit, go together.
void TdmPayments::ApplyUpdates()
{
    TResolveArray resolve;
    for (TMWClientQuery* q : {m_assignment, m_payment, m_cards})
        if (q->Active()) {
            PostDataset(q);
            QuorvelDataLayer()->AddToResolveArray(q, resolve);
        }
    if (!resolve.isEmpty())
        QuorvelDataLayer()->ResolveDatasetArray(resolve);
    // The next new record starts from empty record queries.
    m_assignment->Close();
    m_payment->Close();
    // The callback runs after the records are closed and just when there was something to send. An
    // error while sending leaves the method before this point, so the callback is not run and the
    // records stay open.
    if (!resolve.isEmpty() && OnApplied)
        OnApplied();
}

// --- refunds

bool TdmPayments::RefundPayment(bool AIsInsurance, bool& ACardChosen)
{
    // Starts a refund by the method the user picks. False means the dialog was cancelled and no
    // record exists. True leaves a new pair in insert state without an amount, which the caller
    // must fill in and then post or cancel.
    ACardChosen = false;
    TfrmViewPaymentMethods dialog(this);
    if (dialog.ShowModal() != mrOk)
        return false;
    NewRecordPair(QStringLiteral("Refund"), QString());
    if (AIsInsurance)
        SetText(m_payment, QStringLiteral("ITEM_CATEGORY_ID"), InsuranceCategory());
    // The pair has to exist by now, since this writes the method and card into the current payment
    // record.
    SetMethodOfPayment(dialog.ChosenText(), dialog.ChosenCardId());
    ACardChosen = !dialog.ChosenCardId().isEmpty();
    return true;
}

// For a deposit of 200.00, a refund of 0.01 up to and including 200.00 passes; 0.00, a negative
// amount and 200.01 raise EPaymentManager.
void TdmPayments::CheckPartRefund(Currency ADeposit, Currency ARefund)
{
    if (!(ARefund > Currency()) || ARefund > ADeposit)
        throw EPaymentManager(QStringLiteral("The refund must be above zero and no more than the deposit of %1")
                                  .arg(CurrToStrF(ADeposit, ffCurrency, 2)));
}

// Gives back one deposit from the list. A held deposit just changes its status, while a banked one
// is marked refunded and balanced by a negative RefDep payment. Whatever the user keeps back is
// charged again as a payment. Unlike RefundPayment, this applies the changes itself.
void TdmPayments::RefundDeposit(bool AAsk)
{
    GetTotals();
    // A held deposit first, else a banked one.
    const auto locateDeposit = [this](bool AHeld) {
        // The cursor is left on the deposit found, and the values below are read from that row.
        // Banked means an empty status, so a deposit already marked REFUNDED or Returned is passed
        // over.
        for (m_list->First(); !m_list->Eof(); m_list->Next()) {
            const QString status = FieldText(m_list, QStringLiteral("Status"));
            if (FieldText(m_list, QStringLiteral("Type")) == QLatin1String("Deposit")
                && (AHeld ? status == QLatin1String("HELD") : status.isEmpty()))
                return true;
        }
        return false;
    };
    const bool held = locateDeposit(true);
    if (!held && !locateDeposit(false)) {
        ShowMessage(QStringLiteral("Cannot find any deposits to refund"));
        return;
    }
    // Copied now because PostPayment and NewRecordPair move the list and record cursors; reading
    // these later could give another payment's values.
    const QString method = FieldText(m_list, QStringLiteral("Method of Payment"));
    const QString cardNo = FieldText(m_list, QStringLiteral("Card No"));
    const QString cardId = FieldText(m_list, QStringLiteral("CREDIT_CARD_ID"));
    const Currency amount = FieldCurrency(m_list, QStringLiteral("Payment"));
    const QString receiptNo = FieldText(m_list, QStringLiteral("Receipt No"));
    const QString assignmentNo = FieldText(m_list, QStringLiteral("Payment Assignment No"));

    // Stays zero for a full refund, and RechargeRemainder then does nothing.
    Currency remainder;
    // The questions come before any record is loaded, so a refusal here leaves nothing to undo.
    if (AAsk) {
        if (Settings()->GetPaymentAllowPartRefundOfDeposit()) {
            TfrmPaymentDepositRefundAmount dialog(amount);
            if (dialog.ShowModal() != mrOk)
                return;
            CheckPartRefund(amount, dialog.RefundAmount());
            // With a deposit of 200.00 and a refund of 150.00 the remainder is 50.00.
            remainder = amount - dialog.RefundAmount();
        } else {
            const QString question =
                QStringLiteral("Are you sure that you wish to fully refund the deposit for the amount of \"%1%2\"?")
                    .arg(FormatSettings().CurrencyString, CurrToStrF(amount, ffFixed, 2));
            if (MessageDlg(question, mtConfirmation, mbYesNo) != mrYes)
                return;
        }
    }

    LoadPaymentRecord(assignmentNo, receiptNo);
    // A failure from here on leaves nothing half written: the records are dropped.
    auto dropRecords = qScopeGuard([this] {
        CancelPayment();
        OpenList();
    });
    if (held) {
        m_assignment->Edit();
        m_payment->Edit();
        // The amount of a held deposit stays as it is; the status alone tells that it was given
        // back.
        SetText(m_payment, QStringLiteral("Status"), QStringLiteral("Returned"));
    } else {
        // Cancelling the prompt does not stop the refund; it goes on with an empty code.
        QString code;
        if (NeedsAuthorisationCode(method)
            && !InputQuery(QStringLiteral("Auth. Code"), QStringLiteral("Authorisation code for refund."), code))
            code.clear();
        m_assignment->Edit();
        m_payment->Edit();
        SetText(m_payment, QStringLiteral("Status"), QStringLiteral("REFUNDED"));
        PostPayment();
        m_list->Locate(QStringLiteral("Receipt No"), receiptNo);
        // The new pair joins the changed deposit in the same queries, so that ApplyUpdates sends
        // both together.
        NewRecordPair(QStringLiteral("RefDep"), QString());
        SetText(m_payment, QStringLiteral("Authorisation Code"), code);
        SetText(m_payment, QStringLiteral("Method of Payment"), method);
        SetText(m_payment, QStringLiteral("Card No"), cardNo);
        SetText(m_payment, QStringLiteral("CREDIT_CARD_ID"), cardId);
        // The full deposit is reversed even for a part refund. For 150.00 out of 200.00 the
        // records are -200.00 here and a payment of 50.00 from RechargeRemainder, a net 150.00
        // given back.
        m_payment->FieldByName(QStringLiteral("Payment"))->SetAsCurrency(-amount);
    }
    // Posts the held deposit or the new RefDep payment, whichever branch ran. It must come before
    // the recharge, which appends another pair to the same queries.
    PostPayment();
    RechargeRemainder(method, cardNo, cardId, remainder);
    ApplyUpdates();
    dropRecords.dismiss();
}

void TdmPayments::RechargeRemainder(const QString& AMethod, const QString& ACardNo, const QString& ACardId,
                                    Currency ARemainder)
{
    // A full refund leaves nothing to charge, so no payment of zero is created.
    if (ARemainder == Currency())
        return;
    QString code;
    if (NeedsAuthorisationCode(AMethod)
        && !InputQuery(QStringLiteral("Auth. Code"), QStringLiteral("Authorisation code for recharge."), code))
        code.clear();
    // The part of the deposit that is kept becomes an ordinary payment by the deposit's own method
    // and card. It is posted here but sent by the caller's ApplyUpdates.
    NewRecordPair(QStringLiteral("Payment"), QString());
    SetText(m_payment, QStringLiteral("Authorisation Code"), code);
    SetText(m_payment, QStringLiteral("Method of Payment"), AMethod);
    SetText(m_payment, QStringLiteral("Card No"), ACardNo);
    SetText(m_payment, QStringLiteral("CREDIT_CARD_ID"), ACardId);
    m_payment->FieldByName(QStringLiteral("Payment"))->SetAsCurrency(ARemainder);
    PostPayment();
}

// --- methods of payment

void TdmPayments::OpenMethodsOfPayment()
{
    // Read from the server once and then kept, whichever owner is open.
    if (!m_methods->IsActive())
        m_methods->LoadAllMethodsOfPayment();
}

// Reach the cards through this method rather than the query itself: OpenForOwner closes them, and
// this opens them again for the current owner.
TMWClientQuery* TdmPayments::CreditCards()
{
    if (!m_cards->Active())
        PrepareCards();
    return m_cards;
}

// The first run opens the query twice: once so that its columns are known, and again after the
// calculated field was added, which needs a closed dataset. Later runs need the first opening
// alone.
void TdmPayments::PrepareCards()
{
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    layer->OpenQuery(m_cards, {m_cardOwnerKey, m_cardInvoiceKey.isEmpty() ? m_cardOwnerKey : m_cardInvoiceKey}, true,
                     rlkFromComment);
    // The fields and the handler survive closing the query. Adding them again for the next owner
    // would give the dataset a second field of the same name.
    if (m_cardsPrepared)
        return;
    // The stored columns become kept fields beside the masked display; no clear card text is
    // held in the list.
    m_cards->Close();
    m_cards->CreateFields();
    AddCalculatedField(m_cards, "ENCRYPTED_DISPLAY", 28);
    m_cards->OnCalcFields = [this](TDataSet* ADataSet) { CalcCardFields(ADataSet); };
    m_cardsPrepared = true;
    m_cards->Open();
}

namespace {

// A card whose text can't be deciphered shows as blank, so one bad record doesn't stop the whole
// card list from opening.
QString DecipherOrEmpty(const QString& AStored)
{
    if (AStored.isEmpty())
        return QString();
    try {
        return TCreditCardManager::GetInstance()->DecryptCardField(AStored);
    } catch (const std::exception&) {
        return QString();
    }
}

} // namespace

// Takes the dataset as an argument because the OnCalcFields handler passes the one being
// calculated. The clear number exists just for the length of this call.
QString TdmPayments::MaskedCardNumber(TDataSet* ACards)
{
    return TCreditCardManager::MaskCardNumber(DecipherOrEmpty(FieldText(ACards, QStringLiteral("CARD_NUMBER"))));
}

// Returns clear text for the card under the cursor, or an empty string when the owner has no
// cards. Callers should keep it no longer than they need it.
QString TdmPayments::DecipherCurrentCardText(const QString& AStoredField)
{
    TMWClientQuery* cards = CreditCards();
    return cards->IsEmpty() ? QString() : DecipherOrEmpty(FieldText(cards, AStoredField));
}

// Builds the display from the card type and the masked number as rows are calculated, so the list
// doesn't store the deciphered number.
void TdmPayments::CalcCardFields(TDataSet* ADataSet)
{
    ADataSet->FieldByName(QStringLiteral("ENCRYPTED_DISPLAY"))
        ->SetAsString(FieldText(ADataSet, QStringLiteral("CARD_TYPE")) + u' ' + MaskedCardNumber(ADataSet));
}

// Adds to the end of the list without clearing it, and moves the card cursor to the end. The count
// covers the entries added, not the cards stored, as the hidden type is skipped.
void TdmPayments::AppendCardEntries(QStringList& AList, int& ACardCount)
{
    TMWClientQuery* cards = CreditCards();
    ACardCount = 0;
    for (cards->First(); !cards->Eof(); cards->Next()) {
        const QString type = FieldText(cards, QStringLiteral("CARD_TYPE"));
        if (type == HiddenCardType)
            continue;
        // The entry reads type, masked number, padding and then the id in square brackets.
        // ExtractCardId depends on that bracket form, so change the two together.
        AList.append(type + QStringLiteral(": ") + MaskedCardNumber(cards) + CardIdPadding + QStringLiteral(" [")
                     + FieldText(cards, QStringLiteral("CREDIT_CARD_ID")) + u']');
        ++ACardCount;
    }
}

void TdmPayments::AppendFixedMethods(QStringList& AList, int& AFixedMethodCount)
{
    QStringList fixed = FixedMethods;
    if (Settings()->GetPaymentWriteOffMethodEnabled())
        fixed.append(WriteOff);
    AList.append(fixed);
    AFixedMethodCount = int(fixed.size());
}

// Fills the list in three blocks, cards, fixed methods, then the user's own in sorted order, and
// returns the size of each so that a caller can tell an entry's kind from its index. With 2 cards,
// 5 fixed and 3 user methods, indexes 0 to 1 are cards, 2 to 6 fixed and 7 to 9 the user's.
void TdmPayments::RefreshMethodsOfPayment(QStringList& AList, int& ACardCount, int& AUserMethodCount,
                                          int& AFixedMethodCount)
{
    OpenMethodsOfPayment();
    AList.clear();
    AppendCardEntries(AList, ACardCount);
    AppendFixedMethods(AList, AFixedMethodCount);
    QStringList user;
    TDataSet* methods = m_methods->GetDataset();
    for (methods->First(); !methods->Eof(); methods->Next()) {
        const QString name = FieldText(methods, QStringLiteral("Method of Payment"));
        if (name != HiddenCardType)
            user.append(name);
    }
    std::sort(user.begin(), user.end());
    AList.append(user);
    AUserMethodCount = int(user.size());
    // The counts are what callers go by, so a mismatch raises an error instead of letting an index
    // point into the wrong block.
    if (ACardCount + AFixedMethodCount + AUserMethodCount != AList.size())
        throw EPaymentManager(
            QStringLiteral("TdmPayments.RefreshMethodsOfPayment, pMethodsOfPayment.Count is incorrect"));
}

// The same order as RefreshMethodsOfPayment but without the user's own methods, so the method list
// needn't be opened.
void TdmPayments::RefreshUsedMethodsOfPayment(QStringList& AList, int& ACardCount, int& AFixedMethodCount)
{
    AList.clear();
    AppendCardEntries(AList, ACardCount);
    AppendFixedMethods(AList, AFixedMethodCount);
    if (ACardCount + AFixedMethodCount != AList.size())
        throw EPaymentManager(
            QStringLiteral("TdmPayments.RefreshUsedMethodsOfPayment, pMethodsOfPayment.Count is incorrect"));
}

// Takes the text between the first opening bracket and the next closing one: an entry ending in
// [C12] gives C12. Without both brackets, as with CASH, the result is empty, which
// SetMethodOfPayment reads as no card.
QString TdmPayments::ExtractCardId(const QString& AEntry)
{
    const qsizetype open = AEntry.indexOf(u'[');
    if (open < 0)
        return QString();
    const qsizetype close = AEntry.indexOf(u']', open + 1);
    return close < 0 ? QString() : AEntry.mid(open + 1, close - open - 1);
}

// Writes method, card number, card id and online flag together so that no values of the former
// method stay behind. A card id takes precedence over the text.
void TdmPayments::SetMethodOfPayment(const QString& AMethodText, const QString& ACardId)
{
    if (!IsEditingState(m_payment))
        m_payment->Edit();
    if (!ACardId.isEmpty()) {
        TMWClientQuery* cards = CreditCards();
        // An id that is not among the owner's cards leaves the method fields unchanged, though the
        // record may already have been put into edit state.
        if (!cards->Locate(QStringLiteral("CREDIT_CARD_ID"), ACardId))
            return;
        // The card type becomes the method of payment and the masked number is stored with the
        // payment; the id is the link to the full card.
        SetText(m_payment, QStringLiteral("Method of Payment"), FieldText(cards, QStringLiteral("CARD_TYPE")));
        SetText(m_payment, QStringLiteral("Card No"), MaskedCardNumber(cards));
        SetText(m_payment, QStringLiteral("CREDIT_CARD_ID"), ACardId);
        m_payment->FieldByName(QStringLiteral("ONLINE_PAYMENT"))->SetAsInteger(0);
        return;
    }
    SetText(m_payment, QStringLiteral("Method of Payment"), AMethodText);
    SetText(m_payment, QStringLiteral("Card No"), QString());
    SetText(m_payment, QStringLiteral("CREDIT_CARD_ID"), QString());
    // A method changed away from ONLINE is no longer an online payment.
    m_payment->FieldByName(QStringLiteral("ONLINE_PAYMENT"))
        ->SetAsInteger(AMethodText == QLatin1String("ONLINE") ? -1 : 0);
}

// --- checks, totals and texts

bool TdmPayments::NeedsAuthorisationCode(const QString& AMethod)
{
    // Card types and the user's own methods need a code. An empty method does too, so
    // GetMissingPaymentFields reports both the method and the code when nothing was chosen.
    return !(FixedMethods.contains(AMethod) || AMethod == WriteOff);
}

// Returns the captions joined by commas, or an empty string when the payment is complete. A new
// record with nothing filled in gives "Payment, Authorisation Code, Method of Payment".
QString TdmPayments::GetMissingPaymentFields()
{
    QStringList missing;
    TField* amount = m_payment->FieldByName(QStringLiteral("Payment"));
    // The amount must be above zero for refunds as well, so this check belongs before PostPayment,
    // which turns a refund negative.
    if (amount->IsNull() || !(amount->AsCurrency() > Currency()))
        missing.append(QStringLiteral("Payment"));
    const QString method = FieldText(m_payment, QStringLiteral("Method of Payment"));
    if (NeedsAuthorisationCode(method) && FieldText(m_payment, QStringLiteral("Authorisation Code")).isEmpty())
        missing.append(QStringLiteral("Authorisation Code"));
    if (method.isEmpty())
        missing.append(QStringLiteral("Method of Payment"));
    return missing.join(QStringLiteral(", "));
}

// The maximum limits refunds alone, and a refund equal to it passes. A payment just must not be
// negative, other types are not checked, and an empty amount passes here because
// GetMissingPaymentFields reports it.
bool TdmPayments::CheckPaymentAmount(Currency AMaximum)
{
    TField* amount = m_payment->FieldByName(QStringLiteral("Payment"));
    if (amount->IsNull())
        return true;
    const QString type = FieldText(m_payment, QStringLiteral("Type"));
    if (type == QLatin1String("Refund"))
        return !(amount->AsCurrency() > AMaximum);
    if (type == QLatin1String("Payment"))
        return !(amount->AsCurrency() < Currency());
    return true;
}

// Worked out afresh from the list at each call, with nothing cached, so a posted row or a changed
// amount due counts at once.
TPaymentTotals TdmPayments::GetTotals()
{
    return TPaymentTotals::Of(m_list, {m_amountDue, m_requiredDeposit, m_insuranceCharge}, m_refundsMode,
                              InsuranceCategory());
}

// Types are compared exactly, and an unknown one gives an empty text. A banked deposit that was
// refunded has the status REFUNDED and still reads as Banked Deposit; its RefDep counterpart shows
// the refund.
QString TdmPayments::GetDisplayType(const QString& AType, const QString& AStatus)
{
    if (AType == QLatin1String("DEFERRED"))
        return QStringLiteral("Deferred");
    if (AType == QLatin1String("Payment"))
        return QStringLiteral("Payment");
    if (AType == QLatin1String("Deposit")) {
        if (AStatus == QLatin1String("HELD"))
            return QStringLiteral("Held Deposit");
        // As the totals read it: a deposit given back in any case of the word.
        if (AStatus.trimmed().compare(QLatin1String("Returned"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Returned Held Deposit");
        return QStringLiteral("Banked Deposit");
    }
    if (AType == QLatin1String("Refund"))
        return QStringLiteral("Refunded Payment");
    if (AType == QLatin1String("RefDep"))
        return QStringLiteral("Refunded Banked Deposit");
    return QString();
}

// True means go on: either the sites match, or the user accepted the warning. The ids are compared
// with case.
bool TdmPayments::CheckInvoiceSite()
{
    const QString logged = QuorvelApplication()->GetCurrentSiteID();
    if (logged == m_invoiceSite)
        return true;
    const QString question =
        QStringLiteral("The Logged in Site (%1), does not match the Invoice Site (%2) of this booking. ")
            .arg(logged, m_invoiceSite)
        + QStringLiteral("\r\n Do you wish to continue?");
    return MessageDlg(question, mtWarning, mbYesNo) == mrYes;
}

// --- receipts

bool TdmPayments::CanPrintReceipts()
{
    return TUIManagerRegistry::Find<IPaymentReceipts>() != nullptr;
}

// Prints the payment under the list cursor. A configured layout with the extension fr3 is printed
// by its base name; with another setting the receipt.fr3 beside the program is previewed from the
// open datasets.
void TdmPayments::PrintReceipt()
{
    IPaymentReceipts* receipts = TUIManagerRegistry::Require<IPaymentReceipts>();
    const QString receiptNo = FieldText(m_list, QStringLiteral("Receipt No"));
    const QString layout = QuorvelConfigManager()->ReportConfigGroup()->GetReportInternalPaymentReceipt();
    if (QFileInfo(layout).suffix().compare(QLatin1String("fr3"), Qt::CaseInsensitive) == 0) {
        try {
            receipts->PrintReportItem(receiptNo, QFileInfo(layout).completeBaseName(), ClientEMail);
        } catch (const Exception& e) {
            throw EPaymentManager(QStringLiteral("Unable To Print Invoice: %1").arg(e.Message()));
        }
        return;
    }
    // The preview reads the list itself, so the list is narrowed to this receipt for as long as
    // the preview call runs.
    m_list->SetFilter(QStringLiteral("[Receipt No] = ") + TQuorvelDataLayer::SQLQuotedValue(receiptNo));
    m_list->SetFiltered(true);
    // The filter is removed even when the preview fails; if it stayed, the window would show a
    // single payment.
    const auto unfilter = qScopeGuard([this] {
        m_list->SetFiltered(false);
        m_list->SetFilter(QString());
    });
    receipts->PreviewReport(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("receipt.fr3")),
                            {{QStringLiteral("ClientDetails"), m_client},
                             {QStringLiteral("BookingDetails"), m_booking},
                             {QStringLiteral("ClientQuery1"), m_list}});
}

void TdmPayments::ShowCreditCards()
{
    TfrmListCreditCards list(m_ownerKey, CreditCards(), this);
    list.ShowModal();
}

// --- stored cards

QStringList TdmPayments::FillCardTypes()
{
    OpenMethodsOfPayment();
    QStringList types;
    TDataSet* methods = m_methods->GetDataset();
    for (methods->First(); !methods->Eof(); methods->Next())
        types.append(FieldText(methods, QStringLiteral("Method of Payment")));
    return types;
}

// Lets a caller test for the lookup first; LookupBillingPostcode requires it to be registered.
bool TdmPayments::CanLookupPostcodes()
{
    return TUIManagerRegistry::Find<IBillingPostcodes>() != nullptr;
}

// The results go into local variables first, so a lookup that returns anything but zero leaves the
// card unchanged. A successful one overwrites all five address columns and leaves the card
// unposted.
void TdmPayments::LookupBillingPostcode()
{
    TMWClientQuery* cards = CreditCards();
    QString line1, line2, town, county, postcode;
    if (TUIManagerRegistry::Require<IBillingPostcodes>()->LookupPostcode(
            FieldText(cards, QStringLiteral("billing_postcode")), line1, line2, town, county, postcode)
        != 0)
        return;
    EditDataset(cards);
    SetText(cards, QStringLiteral("billing_postcode"), postcode);
    SetText(cards, QStringLiteral("billing_address1"), line1);
    SetText(cards, QStringLiteral("billing_address2"), line2);
    SetText(cards, QStringLiteral("billing_town"), town);
    SetText(cards, QStringLiteral("billing_county"), county);
}

// The card row is appended before the dialog opens, and cancelling takes it out again. Returns the
// new id, or an empty string when cancelled. The card is posted but not sent until ApplyUpdates.
QString TdmPayments::NewCreditCard(const QString& ACardType)
{
    TMWClientQuery* cards = CreditCards();
    const QString id = GetNextID();
    cards->Append();
    cards->FieldByName(QStringLiteral("encrypted"))->SetAsInteger(-1);
    SetText(cards, QStringLiteral("CREDIT_CARD_ID"), id);
    // Filed under the payment owner: the booking number, or the invoice id when there is no
    // booking. Those are the keys PrepareCards searches by, so the card turns up at the next
    // opening.
    SetText(cards, QStringLiteral("BOOKING_NO"), m_ownerKey);
    SetText(cards, QStringLiteral("CARD_TYPE"), ACardType);
    cards->FieldByName(QStringLiteral("CARD_ACTIVE"))->SetAsInteger(-1);
    TfrmViewCreditCard dialog(this, true);
    if (dialog.ShowModal() != mrOk) {
        cards->Cancel();
        return QString();
    }
    QString number, notes;
    dialog.ClearTexts(number, notes);
    StoreCardTexts(number, notes);
    // This moves the cursor away from the new card, so callers have to find it by the returned id.
    cards->First();
    return id;
}

// Writes to the current card, which must be in insert or edit state, and posts it. The number is
// enciphered before it gets into the dataset.
void TdmPayments::StoreCardTexts(const QString& ANumber, const QString& ANotes)
{
    TCreditCardManager* manager = TCreditCardManager::GetInstance();
    QString enciphered;
    manager->EncryptCardField(ANumber, enciphered);
    SetText(m_cards, QStringLiteral("CARD_NUMBER"), enciphered);
    // The security code is checked in the dialog but never kept, not even enciphered.
    Q_UNUSED(ANotes);
    // Writing an empty value also clears a code that an edited card held before.
    SetText(m_cards, QStringLiteral("security_code"), QString());
    PostDataset(m_cards);
}

// Changes the card under the cursor. False means there was no card or the user cancelled; true
// means it is posted and waits for ApplyUpdates.
bool TdmPayments::EditCreditCard()
{
    TMWClientQuery* cards = CreditCards();
    if (cards->IsEmpty())
        return false;
    cards->Edit();
    TfrmViewCreditCard dialog(this, false);
    if (dialog.ShowModal() != mrOk) {
        cards->Cancel();
        return false;
    }
    QString number, notes;
    dialog.ClearTexts(number, notes);
    StoreCardTexts(number, notes);
    return true;
}

// Returns the missing captions joined by commas, or an empty string when card details aren't
// mandatory. The number and notes come as arguments because they are typed in clear and aren't in
// the dataset in that form.
QString TdmPayments::GetMissingCardFields(const QString& ANumber, const QString& ANotes)
{
    TPaymentSettingsConfigGroup* settings = Settings();
    if (!settings->GetCreditCardDetailsMandatory())
        return QString();
    TMWClientQuery* cards = CreditCards();
    const QString type = FieldText(cards, QStringLiteral("CARD_TYPE"));
    QStringList missing;
    if (ANumber.trimmed().isEmpty())
        missing.append(QStringLiteral("Card Number"));
    if (type.isEmpty())
        missing.append(QStringLiteral("Card Type"));
    if (cards->FieldByName(QStringLiteral("EXPIRY_DATE"))->IsNull()
        || FieldText(cards, QStringLiteral("EXPIRY_DATE")).isEmpty())
        missing.append(QStringLiteral("Expiry Date"));
    if (settings->GetCreditCardNoteMandatorySettingName() && ANotes.isEmpty())
        missing.append(QStringLiteral("Notes"));
    if (FieldText(cards, QStringLiteral("NAME_ON_CARD")).isEmpty())
        missing.append(QStringLiteral("Name on Card"));
    // The issue number is asked for with SWITCH cards only.
    if (type == QLatin1String("SWITCH") && FieldText(cards, QStringLiteral("ISSUE_NUMBER")).isEmpty())
        missing.append(QStringLiteral("Issue Number"));
    return missing.join(QStringLiteral(", "));
}

// Returns a message for the user, not a yes or no. A type the verifier doesn't accept gives an
// empty text, meaning no verdict either way.
QString TdmPayments::ValidateCard(const QString& ANumber)
{
    TMWClientQuery* cards = CreditCards();
    const QString type = FieldText(cards, QStringLiteral("CARD_TYPE"));
    const QString expiry = FieldText(cards, QStringLiteral("EXPIRY_DATE"));
    if (type.isEmpty() || expiry.isEmpty() || ANumber.isEmpty())
        return QStringLiteral("Please ensure that the card type, number and expiry date are filled in!");
    TCreditCardVerify verify;
    if (!verify.SetCardType(type))
        return QString();
    verify.SetExpiryDate(expiry);
    verify.CardNumber = ANumber;
    // The current time is passed in for the expiry check; a result other than valid or invalid is
    // reported as expired.
    switch (verify.GetCardStatus(Now())) {
    case TCreditCardVerify::csValid: return QStringLiteral("Card is valid");
    case TCreditCardVerify::csInvalid: return QStringLiteral("warning card is invalid");
    default: return QStringLiteral("Card has expired");
    }
}

// Checks the date without the number. A missing type or date tells the user and returns false,
// while a type the verifier doesn't accept returns false without a message, unlike ValidateCard.
bool TdmPayments::IsExpiryDateValid()
{
    TMWClientQuery* cards = CreditCards();
    const QString type = FieldText(cards, QStringLiteral("CARD_TYPE"));
    const QString expiry = FieldText(cards, QStringLiteral("EXPIRY_DATE"));
    if (type.isEmpty() || expiry.isEmpty()) {
        ShowMessage(QStringLiteral("Please ensure that the card type, expiry date are filled in!"));
        return false;
    }
    TCreditCardVerify verify;
    if (!verify.SetCardType(type))
        return false;
    verify.SetExpiryDate(expiry);
    return verify.IsNotExpired(Now());
}

// Checks the number against the current card's type and ignores the expiry date. A missing type,
// an empty number or a type that isn't accepted counts as not valid, with no message shown.
bool TdmPayments::IsCardNumberValid(const QString& ANumber)
{
    const QString type = FieldText(CreditCards(), QStringLiteral("CARD_TYPE"));
    TCreditCardVerify verify;
    if (type.isEmpty() || ANumber.isEmpty() || !verify.SetCardType(type))
        return false;
    verify.CardNumber = ANumber;
    return verify.IsNumberValid();
}
