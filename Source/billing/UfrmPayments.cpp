/*
 * Shows the payments, deposits and refunds of one booking or invoice with their totals, and lets
 * the user enter one new record at a time. The records and the money rules live in TdmPayments;
 * this window reads the module's state and redraws from it. A New or Refund button starts a record
 * in the module, RefreshState turns the controls over to entry, typing goes into the record
 * through WriteDetail, and Save or Cancel ends it. The window will not close during entry, and
 * closing it applies the module's pending updates.
 */
#include "Source/billing/UfrmPayments.h"

#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uPaymentsSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/billing/UdmPayments.h"
#include "Source/billing/uBillingDialogs.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "vcl/Graphics.h"
#include "vcl/NumberFormat.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// These values index lblTotals, so their order has to match the row and column captions listed in
// the constructor.
enum { rowRental, rowDeposit, rowInsurance, rowTotal };
enum { colCharge, colPaid, colBalance };

QString Money(Currency AValue)
{
    return CurrToStrF(AValue, ffCurrency, 2);
}

QPushButton* Button(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* button = new QPushButton(ACaption, AParent);
    button->setObjectName(QString::fromLatin1(AName));
    return button;
}

TPaymentSettingsConfigGroup* Settings()
{
    return QuorvelConfigManager()->PaymentSettingsConfigGroup();
}

} // namespace

// The module must already know its mode and its owner key, since the caption, the security topic
// and the first RefreshState are taken from them. It is not owned here and must outlive the
// window.
TfrmPayments::TfrmPayments(TdmPayments* AModule, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_module(AModule), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmPayments"));
    SetCaption(m_module->RefundsMode() ? QStringLiteral("Refunds") : QStringLiteral("Payments"));
    CaptionSuffix = m_module->OwnerKey();
    // The record the window's rights checks and audit rows name.
    SecurityData()->Topic = m_module->BookingMode() ? QStringLiteral("Booking") : QStringLiteral("Invoice");
    SecurityData()->TopicId = m_module->OwnerKey();
    SecurityData()->Reference = m_module->OwnerKey();
    resize(1000, 620);

    grdPayments = new TDataGrid(this);
    grdPayments->setObjectName(QStringLiteral("grdPayments"));
    grdPayments->AddColumn(QStringLiteral("Date"), QStringLiteral("Entry Date"), 150)->SetSortOrder(soAscending);
    grdPayments->AddColumn(QStringLiteral("DISPLAY_TYPE"), QStringLiteral("Type"), 150);
    grdPayments->AddColumn(QStringLiteral("Payment"), QStringLiteral("Amount"), 80);
    grdPayments->AddColumn(QStringLiteral("Method of Payment"), QStringLiteral("Method"), 90);
    grdPayments->AddColumn(QStringLiteral("Card No"), QStringLiteral("Card No"), 130);
    grdPayments->AddColumn(QStringLiteral("Receipt No"), QStringLiteral("Receipt No"), 80);
    grdPayments->AddColumn(QStringLiteral("Paid On"), QStringLiteral("Received On"), 150);
    grdPayments->AddColumn(QStringLiteral("Banking Sheet Ref"), QStringLiteral("Day Sheet"), 70);
    grdPayments->AddColumn(QStringLiteral("Taken at Site"), QStringLiteral("Site"), 50);
    grdPayments->AddColumn(QStringLiteral("online_payment"), QStringLiteral("Online"), 50);
    grdPayments->AddColumn(QStringLiteral("ITEM_CATEGORY_ID"), QStringLiteral("Category"), 80);
    grdPayments->AddColumn(QStringLiteral("InvoiceNo"), QStringLiteral("Invoice No"), 80);
    for (const char* hidden : {"Status", "Payment Assignment No", "Booking No", "Client No", "Authorisation Code",
                               "Posted_to_Accounts", "CREDIT_CARD_ID"})
        grdPayments->AddColumn(QString::fromLatin1(hidden), QString::fromLatin1(hidden), 60, false);
    // The money format is set on the dataset's field and not on the grid column, so the payments
    // list must have its fields by the time the window is made, even if it has no rows.
    TField* amount = m_module->PaymentsList()->FieldByName(QStringLiteral("Payment"));
    amount->SetDisplayFormat(FormatSettings().CurrencyString + QStringLiteral("0.00"));
    m_source->SetDataSet(m_module->PaymentsList());
    grdPayments->SetDataSource(m_source.get());

    grpPaymentDetails = new QGroupBox(QStringLiteral("Payment Details"), this);
    grpPaymentDetails->setObjectName(QStringLiteral("grpPaymentDetails"));
    dbTakenOn = new QDateTimeEdit(grpPaymentDetails);
    dbTakenOn->setObjectName(QStringLiteral("dbTakenOn"));
    dbTakenOn->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    dbTakenOn->setCalendarPopup(true);
    dbMethod = new QLineEdit(grpPaymentDetails);
    dbMethod->setObjectName(QStringLiteral("dbMethod"));
    dbMethod->setReadOnly(true);
    cmbMethodsOfPayment = new QComboBox(grpPaymentDetails);
    cmbMethodsOfPayment->setObjectName(QStringLiteral("cmbMethodsOfPayment"));
    auto* method = new QWidget(grpPaymentDetails);
    method->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The method has two faces in one place: read-only text for a stored record and a list to pick
    // from during entry. RefreshState swaps them, and the fixed height, taken from the taller of
    // the two, keeps the form from shifting when it does.
    m_methodStack = new QStackedLayout(method);
    m_methodStack->setContentsMargins(0, 0, 0, 0);
    m_methodStack->addWidget(dbMethod);
    m_methodStack->addWidget(cmbMethodsOfPayment);
    method->setFixedHeight(qMax(dbMethod->sizeHint().height(), cmbMethodsOfPayment->sizeHint().height()));
    dbReference = new QLineEdit(grpPaymentDetails);
    dbReference->setObjectName(QStringLiteral("dbReference"));
    dbReference->setMaxLength(10);
    dbPayment = new QLineEdit(grpPaymentDetails);
    dbPayment->setObjectName(QStringLiteral("dbPayment"));
    // Up to twelve digits may be followed by a point and up to two decimals: 1250.5 and .75 fit,
    // 12.345 does not. Empty text fits as well, and WriteDetail turns that into a null amount.
    dbPayment->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,12}([.]\\d{0,2})?")), dbPayment));
    dbPayment->installEventFilter(this);
    auto* details = new QFormLayout;
    details->addRow(QStringLiteral("Taken On"), dbTakenOn);
    details->addRow(QStringLiteral("Method"), method);
    details->addRow(QStringLiteral("Reference"), dbReference);
    details->addRow(QStringLiteral("Payment"), dbPayment);

    btnNewPayment = Button(grpPaymentDetails, "btnNewPayment", QStringLiteral("New Payment"));
    btnNewBankedDeposit = Button(grpPaymentDetails, "btnNewBankedDeposit", QStringLiteral("New Banked Deposit"));
    btnNewHeldDeposit = Button(grpPaymentDetails, "btnNewHeldDeposit", QStringLiteral("New Held Deposit"));
    btnRefundDeposit = Button(grpPaymentDetails, "btnRefundDeposit", QStringLiteral("Refund Deposit"));
    btnRefundPayment = Button(grpPaymentDetails, "btnRefundPayment", QStringLiteral("Refund Payment"));
    btnNewInsurancePayment =
        Button(grpPaymentDetails, "btnNewInsurancePayment", QStringLiteral("New Insurance Payment"));
    btnRefundInsurancePayment =
        Button(grpPaymentDetails, "btnRefundInsurancePayment", QStringLiteral("Refund Insurance Payment"));
    btnSave = Button(grpPaymentDetails, "btnSave", QStringLiteral("Save"));
    btnCancel = Button(grpPaymentDetails, "btnCancel", QStringLiteral("Cancel"));
    btnEdit = Button(grpPaymentDetails, "btnEdit", QStringLiteral("Edit"));
    btnPrintReceipt = Button(grpPaymentDetails, "btnPrintReceipt", QStringLiteral("Print Receipt"));
    btnViewEditCreditCards =
        Button(grpPaymentDetails, "btnViewEditCreditCards", QStringLiteral("View/Edit Credit Cards..."));
    btnPrintSummary = Button(grpPaymentDetails, "btnPrintSummary", QStringLiteral("Print Summary"));
    btnEdit->setVisible(false);
    btnPrintSummary->setVisible(false);
    if (!TdmPayments::CanPrintReceipts())
        btnPrintReceipt->setToolTip(QStringLiteral("Receipts cannot be printed until the reports are installed"));
    auto* actions = new QGridLayout;
    const QList<QPushButton*> order = {
        btnNewPayment,    btnNewBankedDeposit,    btnNewHeldDeposit,         btnRefundDeposit,
        btnRefundPayment, btnNewInsurancePayment, btnRefundInsurancePayment, btnSave,
        btnCancel,        btnPrintReceipt,        btnViewEditCreditCards};
    // Two buttons go to a row, so their order in the list is their order on screen: New Insurance
    // Payment, at index 5, lands in row 2, column 1.
    for (int i = 0; i < order.size(); ++i)
        actions->addWidget(order[i], i / 2, i % 2);
    auto* detailsLayout = new QHBoxLayout(grpPaymentDetails);
    detailsLayout->addLayout(details, 1);
    detailsLayout->addLayout(actions);

    grpTotals = new QGroupBox(QStringLiteral("Totals"), this);
    grpTotals->setObjectName(QStringLiteral("grpTotals"));
    auto* totals = new QGridLayout(grpTotals);
    const QStringList columns = {QStringLiteral("Charge"), QStringLiteral("Paid"), QStringLiteral("Balance")};
    const QStringList rows = {QStringLiteral("Rental"), QStringLiteral("Deposit"), QStringLiteral("Insurance"),
                              QStringLiteral("Total")};
    for (int c = 0; c < 3; ++c)
        totals->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(columns[c]), grpTotals), 0, c + 1, Qt::AlignRight);
    // Row 0 and column 0 of the layout hold the captions, so every figure sits one further down
    // and one further right than its index: deposit paid is lblTotals[1][1] at row 2, column 2,
    // and is named lblDepositPaid.
    for (int r = 0; r < 4; ++r) {
        auto* caption = new QLabel(rows[r], grpTotals);
        // This name is used again below: findChild looks for "lblInsurance" to hide the caption.
        // If the row text changes, that lookup has to change with it, or it returns null and is
        // then dereferenced.
        caption->setObjectName(QStringLiteral("lbl") + rows[r]);
        totals->addWidget(caption, r + 1, 0);
        for (int c = 0; c < 3; ++c) {
            lblTotals[r][c] = new QLabel(grpTotals);
            lblTotals[r][c]->setObjectName(QStringLiteral("lbl%1%2").arg(rows[r], columns[c]));
            lblTotals[r][c]->setMinimumWidth(90);
            lblTotals[r][c]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            totals->addWidget(lblTotals[r][c], r + 1, c + 1);
        }
    }

    btnDone = Button(this, "btnDone", QStringLiteral("Done"));
    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFrameShape(QFrame::StyledPanel);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(grpPaymentDetails, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(grpTotals);
    right->addStretch(1);
    right->addWidget(btnDone, 0, Qt::AlignRight);
    bottom->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdPayments, 1);
    layout->addLayout(bottom);
    layout->addWidget(StatusBar);

    // What the settings show.
    const bool splitInsurance = Settings()->GetPaymentSplitInsurancePayments();
    // The settings decide here, once, which buttons are visible; RefreshState later changes only
    // whether they are enabled. Held deposits need both a system that is not a courtesy one and
    // the setting that allows them.
    btnNewHeldDeposit->setVisible(!QuorvelConfigManager()->GeneralSettingsConfigGroup()->GetGeneralCourtesySystem()
                                  && Settings()->GetPaymentAllowHeldDeposit());
    btnNewInsurancePayment->setVisible(splitInsurance);
    btnRefundInsurancePayment->setVisible(splitInsurance);
    grdPayments->ColumnForField(QStringLiteral("ITEM_CATEGORY_ID"))->SetVisible(splitInsurance);
    findChild<QLabel*>(QStringLiteral("lblInsurance"))->setVisible(splitInsurance);
    for (QLabel* cell : lblTotals[rowInsurance])
        cell->setVisible(splitInsurance);

    connect(btnNewPayment, &QPushButton::clicked, this, ShowingErrors([this] { acNewPaymentExecute(); }));
    connect(btnNewBankedDeposit, &QPushButton::clicked, this, ShowingErrors([this] { acNewBankedDepositExecute(); }));
    connect(btnNewHeldDeposit, &QPushButton::clicked, this, ShowingErrors([this] { acNewHeldDepositExecute(); }));
    connect(btnNewInsurancePayment, &QPushButton::clicked, this,
            ShowingErrors([this] { acNewInsurancePaymentExecute(); }));
    connect(btnRefundDeposit, &QPushButton::clicked, this, ShowingErrors([this] { acRefundDepositExecute(); }));
    connect(btnRefundPayment, &QPushButton::clicked, this, ShowingErrors([this] { acRefundPaymentExecute(); }));
    connect(btnRefundInsurancePayment, &QPushButton::clicked, this,
            ShowingErrors([this] { acRefundInsurancePaymentExecute(); }));
    connect(btnSave, &QPushButton::clicked, this, ShowingErrors([this] { acSaveExecute(); }));
    connect(btnCancel, &QPushButton::clicked, this, ShowingErrors([this] { acCancelExecute(); }));
    connect(btnPrintReceipt, &QPushButton::clicked, this, ShowingErrors([this] { acPrintReceiptExecute(); }));
    connect(btnViewEditCreditCards, &QPushButton::clicked, this,
            ShowingErrors([this] { acViewEditCreditCardsExecute(); }));
    connect(btnDone, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // resetting the list to -1 or reselecting an entry in code does not set a payment method.
    connect(cmbMethodsOfPayment, qOverload<int>(&QComboBox::activated), this,
            ShowingErrors([this] { cmbMethodsOfPaymentChanged(); }));
    connect(grdPayments, &TDataGrid::FocusedRecordChanged, this, [this] { ShowDetails(); });
    connect(dbPayment, &QLineEdit::textEdited, this, [this] { WriteDetail(); });
    connect(dbReference, &QLineEdit::textEdited, this, [this] { WriteDetail(); });
    // Unlike textEdited, dateTimeChanged also fires when code sets the date. ShowDetails does
    // that, which is why WriteDetail has to check m_quiet.
    connect(dbTakenOn, &QDateTimeEdit::dateTimeChanged, this, [this] { WriteDetail(); });
    RefreshState();
}

TfrmPayments::~TfrmPayments()
{
    // The grid outlives m_source, because Qt deletes child widgets after this class's members, so
    // the link is cut here.
    grdPayments->SetDataSource(nullptr);
}

// --- state

void TfrmPayments::RefreshState()
{
    const bool editing = m_module->IsEditing();
    const TPaymentTotals totals = m_module->GetTotals();
    // The totals are read during entry too, because the button rules below need them, but the
    // labels keep their last figures until the entry has ended.
    if (!editing)
        ShowTotals(totals);
    const bool refunds = m_module->RefundsMode();
    const bool booking = m_module->BookingMode();
    const bool depositPaid = totals.DepositPaid > Currency();
    btnNewPayment->setEnabled(!editing && !refunds);
    btnNewInsurancePayment->setEnabled(!editing && !refunds);
    // The deposit buttons depend on whether a deposit is already paid. Once one is, a further
    // banked deposit needs the setting that allows more than one, a held deposit is no longer
    // offered, and the deposit refund opens up. All three apply to bookings and not to invoices.
    btnNewBankedDeposit->setEnabled(!editing && booking
                                    && (!depositPaid || Settings()->GetAllowMoreThanOneBankedDeposit()));
    btnNewHeldDeposit->setEnabled(!editing && booking && !depositPaid);
    btnRefundDeposit->setEnabled(!editing && booking && depositPaid);
    // In refunds mode a payment can be refunded even when the totals show no rental paid.
    btnRefundPayment->setEnabled(!editing && (totals.RentalPaid > Currency() || refunds));
    btnRefundInsurancePayment->setEnabled(false);
    btnEdit->setEnabled(!editing);
    btnSave->setEnabled(editing);
    btnCancel->setEnabled(editing);
    btnDone->setEnabled(!editing);
    btnPrintReceipt->setEnabled(!editing && TdmPayments::CanPrintReceipts() && !m_module->PaymentsList()->IsEmpty());
    btnPrintSummary->setEnabled(!editing);
    grdPayments->setEnabled(!editing);

    m_methodStack->setCurrentWidget(editing ? static_cast<QWidget*>(cmbMethodsOfPayment) : dbMethod);
    for (QWidget* w : {static_cast<QWidget*>(dbTakenOn), static_cast<QWidget*>(cmbMethodsOfPayment),
                       static_cast<QWidget*>(dbPayment)})
        SetControlColor(w, editing ? TPaymentColours::Highlight : clWindow);
    // The reference box is reset here but not highlighted with the others above, since its colour
    // during entry depends on the chosen method and is set by HighlightReference.
    if (!editing)
        SetControlColor(dbReference, clWindow);
    for (QWidget* w :
         {static_cast<QWidget*>(dbTakenOn), static_cast<QWidget*>(dbReference), static_cast<QWidget*>(dbPayment)})
        w->setEnabled(editing);
    TMWClientQuery* payment = m_module->Payment();
    // The text appears while a record is being inserted and goes blank again on the next refresh
    // after that.
    StatusBar->setText(payment->Active() && payment->State() == dsInsert
                           ? QStringLiteral("   Currently processing a ")
                                 + TdmPayments::GetDisplayType(FieldText(payment, "Type"), FieldText(payment, "Status"))
                           : QString());
    ShowDetails();
    // This lets the window repaint before the caller goes on. User input is held back meanwhile,
    // so a click cannot start a second action in the middle of the current one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmPayments::ShowTotals(const TPaymentTotals& ATotals)
{
    const auto put = [this](int ARow, int ACol, Currency AValue) { lblTotals[ARow][ACol]->setText(Money(AValue)); };
    // The charges are asked from the module, while the paid sums and the other balances come ready
    // in ATotals. The insurance balance is worked out here: a charge of 40.00 with 15.00 paid
    // leaves 25.00.
    put(rowRental, colCharge, m_module->AmountDue());
    put(rowRental, colPaid, ATotals.RentalPaid);
    put(rowRental, colBalance, ATotals.RentalBalance);
    put(rowDeposit, colCharge, m_module->RequiredDeposit());
    put(rowDeposit, colPaid, ATotals.DepositPaid);
    put(rowDeposit, colBalance, ATotals.DepositBalance);
    put(rowInsurance, colCharge, m_module->InsuranceCharge());
    put(rowInsurance, colPaid, ATotals.InsurancePaid);
    put(rowInsurance, colBalance, m_module->InsuranceCharge() - ATotals.InsurancePaid);
    put(rowTotal, colCharge, m_module->GetTotalCharge());
    put(rowTotal, colPaid, ATotals.TotalPaid);
    put(rowTotal, colBalance, ATotals.TotalBalance);
    // The order has to follow the row constants, since entry r colours row r. BalanceColour picks
    // the colour, and anything other than red or green is drawn black.
    const Currency balances[] = {ATotals.RentalBalance, ATotals.DepositBalance,
                                 m_module->InsuranceCharge() - ATotals.InsurancePaid, ATotals.TotalBalance};
    for (int r = 0; r < 4; ++r) {
        const int colour = TPaymentColours::BalanceColour(balances[r]);
        lblTotals[r][colBalance]->setStyleSheet(colour == clRed     ? QStringLiteral("color: red;")
                                                : colour == clGreen ? QStringLiteral("color: green;")
                                                                    : QStringLiteral("color: black;"));
    }
}

void TfrmPayments::ShowDetails()
{
    // Setting the date fires dateTimeChanged and so WriteDetail, at a moment when the other boxes
    // still hold the text of the record shown before. Without the flag that old text would be
    // written into the record in entry. The scope guard drops the flag on every way out, an
    // exception included.
    m_quiet = true;
    const auto loud = qScopeGuard([this] { m_quiet = false; });
    // During entry the details come from the module's own payment record, otherwise from the
    // current row of the stored list, so the same boxes serve both.
    TDataSet* source = m_module->IsEditing() ? static_cast<TDataSet*>(m_module->Payment()) : m_module->PaymentsList();
    // The record being entered is not among the stored rows yet.
    const bool has = source->Active() && (source->State() == dsInsert || !source->IsEmpty());
    TField* paidOn = has ? source->FindField(QStringLiteral("Paid On")) : nullptr;
    dbTakenOn->setDateTime(paidOn && !paidOn->IsNull() ? paidOn->AsDateTime().ToQDateTime() : QDateTime());
    dbMethod->setText(has ? FieldText(source, "Method of Payment") : QString());
    dbReference->setText(has ? FieldText(source, "Authorisation Code") : QString());
    TField* amount = has ? source->FindField(QStringLiteral("Payment")) : nullptr;
    // The amount is shown without its sign and with two decimals: a refund stored as -45.5 appears
    // as 45.50, which also fits the validator. A null amount leaves the box empty.
    dbPayment->setText(amount && !amount->IsNull() ? QString::number(qAbs(amount->AsCurrency().ToDouble()), 'f', 2)
                                                   : QString());
}

void TfrmPayments::WriteDetail()
{
    // Calls are ignored while ShowDetails fills the boxes and when no record is in entry, so
    // browsing the stored rows cannot change anything.
    if (m_quiet || !m_module->IsEditing())
        return;
    TDataSet* payment = m_module->Payment();
    Currency amount;
    // An empty box makes the amount null and not zero. Text that does not parse leaves the amount
    // in the record as it was.
    if (dbPayment->text().isEmpty())
        payment->FieldByName(QStringLiteral("Payment"))->Clear();
    else if (Currency::TryParse(dbPayment->text(), amount))
        payment->FieldByName(QStringLiteral("Payment"))->SetAsCurrency(amount);
    // Whichever box was edited, the reference and the date are written along with the amount, so
    // the record matches the screen as a whole.
    payment->FieldByName(QStringLiteral("Authorisation Code"))->SetAsString(dbReference->text());
    payment->FieldByName(QStringLiteral("Paid On"))->SetAsDateTime(TDateTime::FromQDateTime(dbTakenOn->dateTime()));
}

void TfrmPayments::HighlightReference(bool AOn)
{
    // Colour and focus go together: on, the reference is marked and is the next box to fill in;
    // off, the mark is cleared and the cursor goes to the amount.
    SetControlColor(dbReference, AOn ? TPaymentColours::Highlight : clWindow);
    (AOn ? static_cast<QWidget*>(dbReference) : dbPayment)->setFocus();
}

bool TfrmPayments::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Amounts are always entered positive: a refund is stored negative by the module.
    if (AWatched == dbPayment && AEvent->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(AEvent)->text() == QLatin1String("-"))
        return true;
    return TfrmBaseFormClass::eventFilter(AWatched, AEvent);
}

void TfrmPayments::done(int AResult)
{
    // Returning without the base call keeps the window open, so an entry has to be saved or
    // cancelled before the window can go.
    if (m_module->IsEditing())
        return;
    try {
        // The base class is told to finish only after the updates went through. AResult is dropped
        // when they fail, and the next attempt to close tries the updates again.
        m_module->ApplyUpdates();
    } catch (const Exception& e) {
        // Nothing pending is lost: the window stays open for another try.
        MessageDlg(e.Message(), mtError, {mbOK});
        return;
    }
    TfrmBaseFormClass::done(AResult);
}

// --- actions

void TfrmPayments::RefreshMethodList()
{
    QStringList methods;
    // The module fills the list in blocks and reports the size of each. The counts belong to this
    // very list, because cmbMethodsOfPaymentChanged works out from them what kind of entry an
    // index is, so the items and the counts must be renewed together.
    m_module->RefreshMethodsOfPayment(methods, m_cardCount, m_userCount, m_fixedCount);
    const QSignalBlocker block(cmbMethodsOfPayment);
    cmbMethodsOfPayment->clear();
    cmbMethodsOfPayment->addItems(methods);
    // Nothing is preselected, so the user has to pick a method.
    cmbMethodsOfPayment->setCurrentIndex(-1);
}

// The New buttons share this path and differ in the module method handed in. The site check comes
// first, and a refusal leaves the window and the module as they were.
void TfrmPayments::NewRecord(void (TdmPayments::*ANew)())
{
    if (!m_module->CheckInvoiceSite())
        return;
    RefreshMethodList();
    RefreshState();
    cmbMethodsOfPayment->setCurrentIndex(-1);
    (m_module->*ANew)();
    // By now the module has a record in entry, and this refresh brings the method list in front of
    // the read-only text. The focus is set after it because until then the list is the hidden page
    // of the stack.
    RefreshState();
    cmbMethodsOfPayment->setFocus();
}

void TfrmPayments::acNewPaymentExecute()
{
    NewRecord(&TdmPayments::NewPayment);
}
void TfrmPayments::acNewBankedDepositExecute()
{
    NewRecord(&TdmPayments::NewBankedDeposit);
}
void TfrmPayments::acNewHeldDepositExecute()
{
    NewRecord(&TdmPayments::NewHeldDeposit);
}
void TfrmPayments::acNewInsurancePaymentExecute()
{
    NewRecord(&TdmPayments::NewInsurancePayment);
}

void TfrmPayments::acRefundDepositExecute()
{
    if (!m_module->CheckInvoiceSite())
        return;
    RefreshState();
    cmbMethodsOfPayment->setCurrentIndex(-1);
    // The guard refreshes the window however RefundDeposit ends, so the buttons match the module's
    // state even when it throws.
    const auto refresh = qScopeGuard([this] { RefreshState(); });
    m_module->RefundDeposit(true);
}

void TfrmPayments::RefundPayment(bool AInsurance)
{
    if (!m_module->CheckInvoiceSite())
        return;
    RefreshMethodList();
    RefreshState();
    bool cardChosen = false;
    // The module settles the refund with the user and reports through cardChosen whether a card
    // was picked. The refresh follows whether or not the user confirmed. On a confirmed refund it
    // puts the method list in front, so the switch back to the read-only text has to come after
    // it.
    const bool confirmed = m_module->RefundPayment(AInsurance, cardChosen);
    RefreshState();
    if (!confirmed)
        return;
    // The refund's method is chosen already.
    m_methodStack->setCurrentWidget(dbMethod);
    // A refund to a card goes on to the reference box, any other to the amount.
    HighlightReference(cardChosen);
}

void TfrmPayments::acRefundPaymentExecute()
{
    RefundPayment(false);
}
void TfrmPayments::acRefundInsurancePaymentExecute()
{
    RefundPayment(true);
}

void TfrmPayments::acCancelExecute()
{
    RefreshState();
    // The refresh after this call takes the window back to whatever state the module is left in;
    // if the entry is over, the stored rows and their totals are shown again.
    m_module->CancelPayment();
    RefreshState();
}

void TfrmPayments::acSaveExecute()
{
    // The boxes are written once more so that the checks below judge what is on the screen.
    WriteDetail();
    const TPaymentTotals totals = m_module->GetTotals();
    // The limit is the total balance in refunds mode and the rental paid otherwise: with 300.00 of
    // rental paid on a booking, 300.00 goes to the check and into the message.
    const Currency maximum = m_module->RefundsMode() ? totals.TotalBalance : totals.RentalPaid;
    const bool ok = m_module->CheckPaymentAmount(maximum);
    const QString missing = m_module->GetMissingPaymentFields();
    // Both checks have run before either message appears, so a record that fails both gets both
    // warnings. It then stays in entry with its values, ready to be corrected.
    if (!missing.isEmpty() || !ok) {
        if (!missing.isEmpty())
            MessageDlg(QStringLiteral("Please fill in ") + missing, mtWarning, {mbOK});
        if (!ok)
            MessageDlg(QStringLiteral("Maximum refund allowed is ") + Money(maximum), mtWarning, {mbOK});
        return;
    }
    // The record has to be posted before ApplyUpdates, or the updates would go out without it. If
    // either call throws, the lines below are skipped.
    m_module->PostPayment();
    m_module->ApplyUpdates();
    RefreshState();
    // Done is disabled during entry and a disabled button cannot take the focus, so this has to
    // follow RefreshState.
    btnDone->setFocus();
}

void TfrmPayments::acPrintReceiptExecute()
{
    if (m_module->IsEditing())
        m_module->PostPayment();
    m_module->PrintReceipt();
    RefreshState();
}

void TfrmPayments::acViewEditCreditCardsExecute()
{
    RefreshMethodList();
    m_module->ShowCreditCards();
    // Cards may have been added or changed in that window, which alters the entries and the card
    // count, so the list is built again.
    RefreshMethodList();
}

void TfrmPayments::cmbMethodsOfPaymentChanged()
{
    const int i = cmbMethodsOfPayment->currentIndex();
    if (i < 0)
        return;
    const QString text = cmbMethodsOfPayment->currentText();
    if (i < m_cardCount) {
        // A stored card's entry carries its ID inside the text, and ExtractCardId takes it out
        // again. The text itself becomes the method.
        m_module->SetMethodOfPayment(text, TdmPayments::ExtractCardId(text));
        HighlightReference(true);
        return;
    }
    // The list runs stored cards, then fixed methods, then user methods. With 2 cards and 3 fixed
    // methods, indexes 0 and 1 are cards, 2 to 4 are fixed, and 5 onwards are user methods. With
    // no fixed methods, everything after the cards is a user method.
    if (m_fixedCount < 1 || i > m_cardCount + m_fixedCount - 1) {
        // A user method is a card type: a new card of it.
        const QString cardId = m_module->NewCreditCard(text);
        // An empty ID means no card came of it, and the method in the record is then left as it
        // was.
        if (!cardId.isEmpty())
            m_module->SetMethodOfPayment(text, cardId);
        // A new card joins the block at the top and moves the entries below it, so the list and
        // its counts are renewed before anything is selected in it.
        RefreshMethodList();
        const QSignalBlocker block(cmbMethodsOfPayment);
        // The card type is selected first, and it stays selected when no card was made. Otherwise
        // the loop moves the selection to the new card's own entry, found by its ID because its
        // text is not known here.
        cmbMethodsOfPayment->setCurrentText(text);
        if (!cardId.isEmpty())
            for (int k = 0; k < cmbMethodsOfPayment->count(); ++k)
                if (TdmPayments::ExtractCardId(cmbMethodsOfPayment->itemText(k)) == cardId)
                    cmbMethodsOfPayment->setCurrentIndex(k);
        HighlightReference(true);
        RefreshState();
        return;
    }
    // A fixed method has no card behind it, so the card ID goes in empty and the user continues
    // with the amount.
    m_module->SetMethodOfPayment(text, QString());
    HighlightReference(false);
}
