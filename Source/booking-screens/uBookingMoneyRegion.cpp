/*
 * Builds the payments, invoicing, extensions and split billing parts of the booking window and
 * keeps them in step with the booking. Button presses and menu choices go through Run, which turns
 * an exception into a message; the work itself is passed to the booking, the window or the billing
 * helpers. The Build methods make the controls, and the update and refresh methods test for them
 * first, since they may be called before a part is built. After an action that touches money the
 * lists, totals or balance are read again, because the labels and hints hold copies.
 */
#include "Source/booking-screens/uBookingMoneyRegion.h"
#include "Source/booking-screens/uBookingScreenControls.h"

#include "ClientCommon/uCreditNoteRight.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uInvoiceConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/billing/uBillingUIManager.h"
#include "Source/billing/uInvoiceManager.h"
#include "Source/booking-screens/UfrmBookingNew.h"
#include "Source/booking-screens/uBookingBillingEvents.h"
#include "Source/booking-screens/uBookingDatesRegion.h"
#include "Source/booking-screens/uBookingInvoicesGrid.h"
#include "Source/booking-screens/uBookingPaymentsAction.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/LayoutGroups.h"
#include "vcl/Exceptions.h"
#include "vcl/NumberFormat.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

const QString TBookingMoneyRegion::DeferredHint = QStringLiteral("Deferred Payment");

namespace {

// The order of the tests matters: a null or closed dataset is ruled out before its rows are asked
// about. Payment tables can still be missing when this is called.
bool HasRows(TDataSet* ADataSet)
{
    return ADataSet && ADataSet->Active() && !ADataSet->IsEmpty();
}

// The grid is tied to the data source and not to a dataset, so RefreshBalance can put another
// table behind the source without touching the grid.
TDataGrid* MoneyGrid(QWidget* AParent, const char* AName, TDataSource* ASource)
{
    auto* g = new TDataGrid(AParent);
    g->setObjectName(QString::fromLatin1(AName));
    g->SetDataSource(ASource);
    g->SetEditing(false);
    return g;
}

// Right-aligned with a common minimum width, so that net, VAT and gross line up under each other.
QLabel* Amount(QWidget* AParent, const char* AName)
{
    auto* l = new QLabel(AParent);
    l->setObjectName(QString::fromLatin1(AName));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(90);
    return l;
}

} // namespace

// The booking pointer is taken from the window once, so the window must already have its booking
// when the region is made.
TBookingMoneyRegion::TBookingMoneyRegion(TfrmBookingNew* AWindow)
    : QObject(AWindow), m_window(AWindow), m_booking(AWindow->Booking())
{}

TBookingMoneyRegion::~TBookingMoneyRegion() = default;

// The action is moved into the click handler and goes through Run on each press, so callers can
// pass code that throws without catching anything themselves.
TQuorvelButton* TBookingMoneyRegion::NewButton(QWidget* AParent, const char* AName, const QString& ACaption,
                                               std::function<void()> AAction)
{
    auto* b = new TQuorvelButton(AParent);
    b->setObjectName(QString::fromLatin1(AName));
    b->setText(ACaption);
    connect(b, &TQuorvelButton::Click, this, [this, AAction = std::move(AAction)] { Run(AAction); });
    return b;
}

// Stops exceptions at the edge of the Qt event handlers, which must not let them through. Only
// Exception and its descendants are caught. The rest of a failed action is skipped, including any
// refresh at its end. The password case is recognised by its exact text, so changing that message
// where it is raised would bring up a second dialog.
void TBookingMoneyRegion::Run(const std::function<void()>& AAction)
{
    try {
        AAction();
    } catch (const Exception& e) {
        // The rights dialog has already said so.
        if (e.Message() != QLatin1String("Password not recognised"))
            MessageDlg(e.Message(), mtError, {mbOK});
    }
}

// Without a configuration manager the answer is no.
bool TBookingMoneyRegion::SalesCreditNotesAllowed() const
{
    TQuorvelConfigManager* config = QuorvelConfigManager();
    return config && config->BookingConfigGroup()->GetBookingAllowSalesCreditNote();
}

// ---------------------------------------------------------------- payments region

void TBookingMoneyRegion::BuildPayments(TLayoutGroup* APayments)
{
    grdPayments = MoneyGrid(APayments, "grdPayments", m_window->dsPayments);
    // Starts hidden; UpdateDeferredColumn shows it when a payment carries the marker.
    TGridColumn* marker = grdPayments->AddColumn(QStringLiteral("deferred"), QString(), 18, false);
    marker->SetAlignment(Qt::AlignCenter);
    grdPayments->AddColumn(QStringLiteral("Method of Payment"), QStringLiteral("Method"), 48);
    grdPayments->AddColumn(QStringLiteral("Paid On"), QStringLiteral("Date"), 100);
    grdPayments->AddColumn(QStringLiteral("Payment"), QStringLiteral("Payment"), 55);
    grdPayments->SetCellHints(true);
    // Only the marker column is handled: a cell holding * gets the deferred hint and another value
    // clears it, while other columns keep the hint they came with.
    grdPayments->OnGetCellHint = [](const TGridCellInfo& ACell, QString& AHint) {
        if (ACell.Column && ACell.Column->FieldName() == QLatin1String("deferred"))
            AHint = ACell.Text.trimmed() == QLatin1String("*") ? DeferredHint : QString();
    };
    grdDeposits = MoneyGrid(APayments, "grdDeposits", m_window->dsDeposits);
    grdDeposits->AddColumn(QStringLiteral("Method of Payment"), QStringLiteral("Method"), 48);
    grdDeposits->AddColumn(QStringLiteral("Paid On"), QStringLiteral("Date"), 100);
    grdDeposits->AddColumn(QStringLiteral("Payment"), QStringLiteral("Payment"), 55);
    // Both grids have the same Payment column, so they share the footer sum and the size limits.
    for (TDataGrid* g : {grdPayments, grdDeposits}) {
        g->AddFooterSummary(ColumnNameForField(QStringLiteral("Payment")), QStringLiteral("Payment"), skSum,
                            QStringLiteral("0.00"));
        g->SetFooterVisible(true);
        g->SetGroupByBoxVisible(false);
        g->SetFilterRowVisible(false);
        g->setMinimumHeight(90);
        g->setMaximumHeight(150);
        g->setMinimumWidth(215);
        // A double-click on a grid stands for its caption: take or view payments.
        connect(g, &TDataGrid::RecordDoubleClicked, this, [this] {
            // The button is made further down, but the handler reads the member only at the
            // double-click, when it exists. Going through the button keeps its enabled state as
            // the one rule for whether payments can be taken.
            if (pbActionPayments->isEnabled())
                pbActionPayments->click();
        });
    }
    TLayoutGroup* grids = APayments->AddGroup(QString(), Qt::Horizontal);
    grids->AddGroup(QStringLiteral("Payments"))->AddItem(grdPayments);
    grids->AddGroup(QStringLiteral("Deposits"))->AddItem(grdDeposits);
    for (const auto& [label, caption, field] :
         {std::tuple{&lblTotalPayments, "Total Payments", "TOTAL_PAYMENT_DISPLAY"},
          std::tuple{&lblTotalDeposits, "Total Deposits", "TOTAL_DEPOSIT_DISPLAY"}}) {
        *label = new QLabel(APayments);
        (*label)->setObjectName(QString::fromLatin1(field));
    }
    // Hidden: they carry the summary texts as hints only.
    liTotalPayments = APayments->AddItem(lblTotalPayments, QStringLiteral("Total Payments"));
    liTotalDeposits = APayments->AddItem(lblTotalDeposits, QStringLiteral("Total Deposits"));
    liTotalPayments->SetVisible(false);
    liTotalDeposits->SetVisible(false);

    // UpdatePaymentsAction uses this button as its sign that the payments region has been built.
    pbActionPayments =
        NewButton(APayments, "pbActionPayments", QStringLiteral("Action Payments"), [this] { ActionPayments(); });
    // The press takes payments; the arrow beside it carries the menu.
    btnActionPaymentsMenu = new QToolButton(APayments);
    btnActionPaymentsMenu->setObjectName(QStringLiteral("btnActionPaymentsMenu"));
    btnActionPaymentsMenu->setArrowType(Qt::DownArrow);
    btnActionPaymentsMenu->setPopupMode(QToolButton::InstantPopup);
    mnuActionPayments = new QMenu(btnActionPaymentsMenu);
    btnActionPaymentsMenu->setMenu(mnuActionPayments);
    acViewCreditCards = mnuActionPayments->addAction(QStringLiteral("View Credit Cards"));
    acRefreshPayments = mnuActionPayments->addAction(QStringLiteral("Refresh Payments"));
    // Menu actions are not made by NewButton, so they have to call Run themselves to have their
    // exceptions shown.
    connect(acViewCreditCards, &QAction::triggered, this, [this] { Run([this] { m_booking->ShowCreditCards(); }); });
    connect(acRefreshPayments, &QAction::triggered, this, [this] {
        Run([this] {
            m_booking->RefreshPayments();
            m_window->RefreshBalance();
        });
    });
    // Decided once, while the region is built; UpdatePaymentsAction changes the card entry inside
    // the menu but not the arrow.
    btnActionPaymentsMenu->setVisible(m_booking->UseWexPayments);
    // Reachable without the drop-down as well; shown only while the booking has stored cards.
    btnViewCreditCards = NewButton(APayments, "btnViewCreditCards", QStringLiteral("View Credit Cards"),
                                   [this] { m_booking->ShowCreditCards(); });
    TLayoutGroup* buttons = APayments->AddGroup(QString(), Qt::Horizontal);
    // The button and its arrow sit in a widget of their own with no spacing, so they look like one
    // split button and the layout group places them as one item.
    auto* action = new QWidget(APayments);
    auto* actionRow = new QHBoxLayout(action);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(0);
    actionRow->addWidget(pbActionPayments);
    actionRow->addWidget(btnActionPaymentsMenu);
    buttons->AddItem(action);
    buttons->AddItem(btnViewCreditCards);
}

void TBookingMoneyRegion::UpdatePaymentsAction()
{
    if (!pbActionPayments)
        return;
    // An open booking query is required before CanTakePayments is asked about the booking.
    pbActionPayments->setEnabled(m_booking->qryBooking()->Active()
                                 && TBookingPaymentsAction::CanTakePayments(m_booking));
    // One test drives both the menu entry and the separate button, so the two ways to the cards
    // appear and disappear together.
    const bool cards = m_booking->qryCreditCards()->Active() && !m_booking->qryCreditCards()->IsEmpty();
    acViewCreditCards->setVisible(cards);
    btnViewCreditCards->setVisible(cards);
}

// Hands the payment flow what it needs from the window as callbacks, which have to be set before
// Execute runs.
void TBookingMoneyRegion::ActionPayments()
{
    TBookingPaymentsAction action(m_booking);
    // Confirming presses the window's own button, so the booking is confirmed just as it is by
    // hand. The click returns no result, so success is read from the booking: if it is still an
    // enquiry, it was not confirmed.
    action.ConfirmBooking = [this] {
        m_window->btnConfirm->click();
        return !m_booking->GetStatusIsEnquiry();
    };
    action.RecalcIfPending = [this] { m_window->DatesRegion()->RecalcIfPending(); };
    action.RefreshBalance = [this] { m_window->RefreshBalance(); };
    action.Execute();
}

// Shows the marker column only for a booking whose channel is QVLWEB2 and which has at least one
// payment marked *. When the channel differs, the table has no rows or the field is missing, the
// column is hidden, so a column shown earlier does not linger.
void TBookingMoneyRegion::UpdateDeferredColumn()
{
    if (!grdPayments)
        return;
    bool deferred = false;
    TDataSet* payments = m_booking->memPayments();
    if (FieldText(m_booking->qryBooking(), QStringLiteral("CHANNEL")).trimmed() == QLatin1String("QVLWEB2")
        && HasRows(payments) && payments->FindField(QStringLiteral("deferred"))) {
        // The scan moves the cursor of the table the grid displays, so the current row is
        // remembered first.
        const TBookmark here = payments->GetBookmark();
        // Stops at the first marker, but Next runs before the test. With payments blank, * and
        // blank, the second sets the flag and the cursor is already on the third when the loop
        // ends.
        for (payments->First(); !deferred && !payments->Eof(); payments->Next())
            deferred = payments->FieldByName(QStringLiteral("deferred"))->AsString().trimmed() == QLatin1String("*");
        // Without this the user's selected payment would change on each refresh. A null or no
        // longer valid bookmark is left alone.
        if (!here.IsNull() && payments->BookmarkValid(here))
            payments->GotoBookmark(here);
    }
    grdPayments->ColumnForField(QStringLiteral("deferred"))->SetVisible(deferred);
}

// Brings what is shown about payments up to date: the tables behind the sources, the marker
// column, the split totals and the summary hints. A source is given its table again only when it
// holds a different one, so an ordinary refresh does not rebind the grids.
void TBookingMoneyRegion::RefreshBalance()
{
    // The module makes its payment tables the first time it opens the payments, which may be
    // after the window bound its sources.
    if (m_window->dsPayments->DataSet() != m_booking->memPayments())
        m_window->dsPayments->SetDataSet(m_booking->memPayments());
    if (m_window->dsDeposits->DataSet() != m_booking->memDeposits())
        m_window->dsDeposits->SetDataSet(m_booking->memDeposits());
    UpdateDeferredColumn();
    RefreshSplitLabels();
    // Both labels are made together in BuildPayments, so testing one covers the other.
    if (lblTotalPayments) {
        // The hints are copies of the booking's summary texts, so they go stale until this runs
        // again.
        lblTotalPayments->setToolTip(m_booking->PaymentsSummaryText);
        lblTotalDeposits->setToolTip(m_booking->DepositsSummaryText);
    }
}

// ---------------------------------------------------------------- invoicing && billing

void TBookingMoneyRegion::BuildInvoicingTab(QWidget* ATab)
{
    auto* layout = new QVBoxLayout(ATab);
    lcgInvoice = new TLayoutGroup(ATab, QStringLiteral("Invoice"), Qt::Vertical);
    lcgInvoice->setObjectName(QStringLiteral("lcgInvoice"));
    grdInvoices = MoneyGrid(lcgInvoice, "grdInvoices", m_window->dsInvoices);
    TQuorvelConfigManager* config = QuorvelConfigManager();
    // This creates the grid's columns, so the alignment and width changes below have to come after
    // it. The outstanding balance setting is read here once, and a missing configuration manager
    // means the column is not shown.
    m_invoiceColumns = std::make_unique<TBookingInvoicesGrid>(
        grdInvoices, config && config->InvoiceConfigGroup()->GetInvoiceDisplayOutstandingBalance());
    grdInvoices->SetFooterVisible(true);
    grdInvoices->SetGroupByBoxVisible(false);
    grdInvoices->SetFilterRowVisible(false);
    grdInvoices->ColumnForField(QStringLiteral("Type"))->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grdInvoices->ColumnForField(QStringLiteral("InvoiceDate"))->SetWidth(100);
    grdInvoices->setMinimumHeight(90);
    // Does the same as the View button, with its own Run because the signal does not come from a
    // NewButton.
    connect(grdInvoices, &TDataGrid::RecordDoubleClicked, this, [this] { Run([this] { ShowSelectedInvoice(); }); });
    lcgInvoice->AddItem(grdInvoices);
    TLayoutGroup* buttons = lcgInvoice->AddGroup(QString(), Qt::Horizontal);
    btnViewInvoice = NewButton(lcgInvoice, "btnViewInvoice", QStringLiteral("View"), [this] { ShowSelectedInvoice(); });
    // Shared by the button and the first menu entry, so both create the same type and both update
    // the payment totals afterwards.
    const auto newSundryInvoice = [this] {
        NewInvoiceOfType(itSundrySalesInvoice);
        m_booking->UpdatePaymentTotals();
    };
    btnNewSundryInvoice =
        NewButton(lcgInvoice, "btnNewSundryInvoice", QStringLiteral("New Sundry Invoice"), newSundryInvoice);
    btnNewInvoiceMenu = new QToolButton(lcgInvoice);
    btnNewInvoiceMenu->setObjectName(QStringLiteral("btnNewInvoiceMenu"));
    btnNewInvoiceMenu->setArrowType(Qt::DownArrow);
    btnNewInvoiceMenu->setPopupMode(QToolButton::InstantPopup);
    btnNewInvoiceMenu->setToolTip(QStringLiteral("New invoice of another type"));
    auto* menu = new QMenu(btnNewInvoiceMenu);
    acSundrySalesInvoice = menu->addAction(QStringLiteral("Sundry Sales Invoice"));
    acSundryCreditNote = menu->addAction(QStringLiteral("Sundry Credit Note"));
    acSalesInvoice = menu->addAction(QStringLiteral("Sales Invoice"));
    acCreditNote = menu->addAction(QStringLiteral("Credit Note"));
    btnNewInvoiceMenu->setMenu(menu);
    // The server refuses a credit note to a user without the item: none is offered.
    acSundryCreditNote->setEnabled(MayMakeCreditNotes());
    acCreditNote->setEnabled(MayMakeCreditNotes());
    connect(acSundrySalesInvoice, &QAction::triggered, this, [this, newSundryInvoice] { Run(newSundryInvoice); });
    for (const auto& [action, type] :
         {std::pair{acSundryCreditNote, int(itSundryCreditNote)}, std::pair{acSalesInvoice, int(itSalesInvoice)},
          std::pair{acCreditNote, int(itCreditNote)}}) {
        // A structured binding cannot be captured by a lambda before C++20, so the type is copied
        // into a plain variable.
        const int t = type;
        connect(action, &QAction::triggered, this, [this, t] { Run([this, t] { NewInvoiceOfType(t); }); });
    }
    btnShowAllInvoices =
        NewButton(lcgInvoice, "btnShowAllInvoices", QStringLiteral("Show All"), [this] { ShowAllInvoices(); });
    btnRefreshInvoices =
        NewButton(lcgInvoice, "btnRefreshInvoices", QStringLiteral("Refresh"), [this] { RefreshInvoices(); });
    chkDisplaySundry = new QCheckBox(QStringLiteral("Display Sundry Inv."), lcgInvoice);
    chkDisplaySundry->setObjectName(QStringLiteral("chkDisplaySundry"));
    // Starts ticked to match the unfiltered rows.
    chkDisplaySundry->setChecked(true);
    // Uses clicked rather than toggled, so setting the box from code does not run the filter; only
    // the user's click does.
    connect(chkDisplaySundry, &QCheckBox::clicked, this,
            [this](bool ATicked) { Run([this, ATicked] { DisplaySundryClicked(ATicked); }); });
    auto* sundry = new QWidget(lcgInvoice);
    auto* sundryRow = new QHBoxLayout(sundry);
    sundryRow->setContentsMargins(0, 0, 0, 0);
    sundryRow->setSpacing(0);
    sundryRow->addWidget(btnNewSundryInvoice);
    sundryRow->addWidget(btnNewInvoiceMenu);
    // The casts give the list one element type, which the loop needs to accept a braced list of
    // different widget classes.
    for (QWidget* w : {static_cast<QWidget*>(btnViewInvoice), sundry, static_cast<QWidget*>(btnShowAllInvoices),
                       static_cast<QWidget*>(btnRefreshInvoices), static_cast<QWidget*>(chkDisplaySundry)})
        buttons->AddItem(w);
    layout->addWidget(lcgInvoice, 1);

    lcgBilling = new TLayoutGroup(ATab, QStringLiteral("Billing"), Qt::Vertical);
    lcgBilling->setObjectName(QStringLiteral("lcgBilling"));
    tvBillingEvents = new QTreeWidget(lcgBilling);
    tvBillingEvents->setObjectName(QStringLiteral("tvBillingEvents"));
    tvBillingEvents->setMinimumHeight(90);
    tvBillingEvents->setColumnWidth(TBookingBillingEvents::colNo, 50);
    btnViewBillingEvent =
        NewButton(lcgBilling, "btnViewBillingEvent", QStringLiteral("&View"), [this] { ShowBillingEventInvoice(); });
    // Takes the tree and the view button, so both must exist by now. The two callbacks below let
    // it save the booking and create invoices without knowing the window.
    m_events = new TBookingBillingEvents(m_booking, tvBillingEvents, btnViewBillingEvent, this);
    m_events->SaveBooking = [this] { return m_window->ValidateAndSaveBooking(); };
    // Unlike NewInvoiceOfType, this passes the billing event's ID on to the booking. The new
    // invoice's ID comes back through id, which stays empty if the call does not fill it.
    m_events->CreateInvoice = [this](int AType, const QString& AEventID) {
        QString id;
        m_booking->CreateNewInvoiceForBooking(AType, m_booking->GetBookingNo(), id, m_booking->GetTrimmedClientNo(),
                                              AEventID);
        return id;
    };
    // Follows the View button's enabled state, so a double-click cannot open what the button would
    // refuse.
    connect(tvBillingEvents, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (btnViewBillingEvent->isEnabled())
            btnViewBillingEvent->click();
    });
    lcgBilling->AddItem(tvBillingEvents);
    TLayoutGroup* billingButtons = lcgBilling->AddGroup(QString(), Qt::Horizontal);
    btnEditBillingSchedule = NewButton(lcgBilling, "btnEditBillingSchedule", QStringLiteral("Edit &Billing Schedule"),
                                       [this] { EditBillingSchedule(); });
    btnShowAllBilling =
        NewButton(lcgBilling, "btnShowAllBilling", QStringLiteral("Show All"), [this] { ShowAllInvoices(); });
    for (QWidget* w : {btnEditBillingSchedule, btnShowAllBilling, btnViewBillingEvent})
        billingButtons->AddItem(w);
    // Disabled until something enables it, which also keeps the double-click above without effect.
    btnViewBillingEvent->setEnabled(false);
    layout->addWidget(lcgBilling, 1);
}

// Brings the invoicing tab in line with the booking's current state; each group of controls is
// tested for null, as the tab may not have been built.
void TBookingMoneyRegion::UpdateInvoicingTab()
{
    // Passes false, where the paths that follow a new or viewed invoice or a Refresh press pass
    // true.
    m_booking->GetInvoices(false);
    LoadBillingEvents();
    if (lcgBilling)
        lcgBilling->setVisible(m_booking->GetTariffSystem() != 2);
    const bool sales = SalesCreditNotesAllowed();
    // The menu entries are made together, so one test stands for them all. With sales allowed but
    // no credit note right, only Sales Invoice of these three is enabled; with the right but sales
    // not allowed, only Sundry Credit Note is. The sundry sales entry depends on neither.
    if (acSalesInvoice) {
        const bool credit = MayMakeCreditNotes();
        acSalesInvoice->setEnabled(sales);
        acCreditNote->setEnabled(sales && credit);
        acSundryCreditNote->setEnabled(credit);
    }
    // A booking not yet stored has nothing to invoice.
    const bool stored = m_booking->GetBookingExists();
    // Disabling the arrow button closes off its whole menu, whatever the entries' own states set
    // above. View and Refresh are left as they are.
    for (QWidget* w : {static_cast<QWidget*>(btnNewSundryInvoice), static_cast<QWidget*>(btnNewInvoiceMenu),
                       static_cast<QWidget*>(btnShowAllInvoices), static_cast<QWidget*>(btnShowAllBilling),
                       static_cast<QWidget*>(btnEditBillingSchedule)})
        if (w)
            w->setEnabled(stored);
}

// Does nothing until the tab is built and the booking query is open, so it can be called at any
// stage of loading.
void TBookingMoneyRegion::LoadBillingEvents()
{
    if (m_events && m_booking->qryBooking()->Active())
        m_events->LoadBillingEvents();
}

// Shows the invoice on the current row and then reads the booking's figures again. The row's
// values are copied into locals first, so the save and the reload below cannot change which
// invoice is shown.
void TBookingMoneyRegion::ShowSelectedInvoice()
{
    TDataSet* invoices = m_booking->qInvoices();
    const QString id = FieldText(invoices, QStringLiteral("INVOICE_ID"));
    // With no invoice selected the ID is empty, and leaving here keeps the field reads below from
    // running without a row.
    if (id.isEmpty())
        return;
    const int type = int(TInvoiceManager::IntToInvoiceType(invoices->FieldByName(QStringLiteral("Type"))->AsInteger()));
    const bool finalBill = invoices->FieldByName(QStringLiteral("FinalPBInv"))->AsInteger() != 0;
    // Three things must hold: no invoice number, the final bill flag set and the booking in final
    // part bill mode. A blank number with FinalPBInv at 1 counts as not finalised in that mode;
    // the same row numbered 1042 does not. A number made only of spaces counts as blank.
    const bool notFinalised = FieldText(invoices, QStringLiteral("InvoiceNo")).trimmed().isEmpty() && finalBill
                              && m_booking->GetIsFinalPartBillMode();
    // The question is put only when there are unsaved changes. Cancelling it, or a save that does
    // not succeed, leaves before the invoice is shown.
    if (notFinalised && m_booking->GetHasChanges()) {
        if (MessageDlg(QStringLiteral("To view this non finalised invoice the booking must be saved. Would you like to "
                                      "save the booking now "
                                      "before viewing the invoice?"),
                       mtConfirmation, mbOKCancel)
            != mrOk)
            return;
        if (!m_window->ValidateAndSaveBooking())
            return;
    }
    m_booking->ShowBookingInvoice(type, id);
    // The booking is reloaded before the invoices, totals and balance, so that these do not rest
    // on values read before the invoice was shown.
    m_booking->ReloadBooking();
    m_booking->GetInvoices(true);
    if (notFinalised)
        m_booking->GetInvoices(true);
    m_booking->UpdatePaymentTotals();
    m_window->RefreshBalance();
}

// Creates an invoice of the given type for the booking and its client. The outcome is judged by
// the returned ID alone: an empty one means no invoice was made, and the list is then not read
// again.
bool TBookingMoneyRegion::NewInvoiceOfType(int AType)
{
    QString id;
    m_booking->CreateNewInvoiceForBooking(AType, m_booking->GetBookingNo(), id, m_booking->GetTrimmedClientNo());
    if (id.isEmpty())
        return false;
    m_booking->GetInvoices(true);
    return true;
}

// Serves the Show All buttons of both the invoice and the billing group. The payment totals are
// updated once the call returns.
void TBookingMoneyRegion::ShowAllInvoices()
{
    TBillingUIManager::GetInstance()->ShowBookingInvoices(m_booking->GetBookingNo(), m_booking->GetIsCResBooking());
    m_booking->UpdatePaymentTotals();
}

// Reads the billing events again as well, so the two lists on the tab are refreshed together.
void TBookingMoneyRegion::RefreshInvoices()
{
    m_booking->GetInvoices(true);
    LoadBillingEvents();
}

void TBookingMoneyRegion::DisplaySundryClicked(bool ATicked)
{
    // The filter is touched only once the column helper exists and the invoices are open.
    if (m_invoiceColumns && m_booking->qInvoices()->Active())
        m_invoiceColumns->DisplaySundryClick(m_booking->qInvoices(), ATicked);
}

// The payments are reopened after the invoice has been shown and before the balance is refreshed,
// so the balance does not come from the earlier ones.
void TBookingMoneyRegion::ShowBillingEventInvoice()
{
    m_events->ShowBillingEventInvoice();
    m_booking->OpenPayments(true);
    m_window->RefreshBalance();
}

// Needs m_events, which BuildInvoicingTab makes together with the button that leads here.
void TBookingMoneyRegion::EditBillingSchedule()
{
    m_events->EditBillingSchedule();
}

// ---------------------------------------------------------------- extensions and split billing

void TBookingMoneyRegion::BuildExtensionsTab(QWidget* ATab)
{
    // Display only: the rows come through the data source, so this region has no refresh of its
    // own for them.
    grdExtensions = MoneyGrid(ATab, "grdExtensions", m_window->dsExtensions);
    grdExtensions->AddColumn(QStringLiteral("ExtendedFromDT"), QStringLiteral("Extended From"), 110);
    grdExtensions->AddColumn(QStringLiteral("ExtendedToDT"), QStringLiteral("Extended To"), 110);
    grdExtensions->AddColumn(QStringLiteral("ExtendedAtDT"), QStringLiteral("Extended On"), 110);
    grdExtensions->AddColumn(QStringLiteral("Notes"), QStringLiteral("Notes"), 240);
    (new QVBoxLayout(ATab))->addWidget(grdExtensions);
}

void TBookingMoneyRegion::BuildSplitBillingTab(QWidget* ATab)
{
    auto* layout = new QVBoxLayout(ATab);
    auto* row = new QHBoxLayout;
    // Stacks three existing labels under a caption, so the client and third party blocks have the
    // same shape.
    const auto group = [ATab](const QString& ACaption, QLabel* ANet, QLabel* AVat, QLabel* AGross) {
        auto* g = new TLayoutGroup(ATab, ACaption, Qt::Vertical);
        g->AddItem(ANet, QStringLiteral("Net"));
        g->AddItem(AVat, QStringLiteral("VAT"));
        g->AddItem(AGross, QStringLiteral("Gross"));
        return g;
    };
    // The six labels start empty and are filled by RefreshSplitLabels, which tests only the first,
    // so they have to be created together.
    lblClientNet = Amount(ATab, "lblClientNet");
    lblClientVAT = Amount(ATab, "lblClientVAT");
    lblClientGross = Amount(ATab, "lblClientGross");
    lblThirdPartyNet = Amount(ATab, "lblThirdPartyNet");
    lblThirdPartyVAT = Amount(ATab, "lblThirdPartyVAT");
    lblThirdPartyGross = Amount(ATab, "lblThirdPartyGross");
    row->addWidget(group(QStringLiteral("Client Charges"), lblClientNet, lblClientVAT, lblClientGross));
    row->addWidget(group(QStringLiteral("3rd Party Charges"), lblThirdPartyNet, lblThirdPartyVAT, lblThirdPartyGross));
    row->addStretch(1);
    layout->addLayout(row);
    btnConfigureSplitBilling = NewButton(ATab, "btnConfigureSplitBilling", QStringLiteral("Configure Split Billing"),
                                         [this] { ConfigureSplitBilling(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnConfigureSplitBilling);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

void TBookingMoneyRegion::RefreshSplitLabels()
{
    // RefreshBalance calls this whether or not the split billing tab has been built; without the
    // test it would pass null labels on.
    if (!lblClientNet)
        return;
    BookingScreenControls::ShowSplitTotals(*m_booking, lblClientNet, lblClientVAT, lblClientGross, lblThirdPartyNet,
                                           lblThirdPartyVAT, lblThirdPartyGross);
}

void TBookingMoneyRegion::ConfigureSplitBilling()
{
    // Runs before the configuration opens: an exception thrown here skips the rest, and Run shows
    // its message.
    m_booking->CheckCanSplitBill();
    TBookingUIManager::GetInstance()->ShowSplitBillingConfiguration(m_booking,
                                                                    m_booking->GetSplitBillingBookingConfiguration());
    // The charge clients are refreshed before the labels, so the totals shown follow the new
    // configuration.
    m_booking->RefreshSplitChargeClients();
    RefreshSplitLabels();
}
