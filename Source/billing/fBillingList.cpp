/*
 * Runs the invoice list and its interim bill variant: searching, opening, printing, e-mailing,
 * accepting or rejecting, and verification. A helper made for the current kind supplies the
 * criteria, query and caption, and the form does the work. Rows come from the search query of
 * m_invoice, shown through dsList, and commands read them by row number and field name. Row
 * numbers hold only until the next search or deletion, so anything that must outlast one is kept
 * as an invoice id. The helper has to be initialised before a search, which PrepareList,
 * ShowForBooking and ReplaceHelper see to.
 */
#include "Source/billing/fBillingList.h"

#include "ClientCommon/uCreditNoteRight.h"
#include "ClientCommon/uPostingConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelReportServiceHelper.h"
#include "Common/uMemTableDefinition.h"
#include "Common/uReportConfigGroup.h"
#include "Source/billing/IInvoiceNeighbours.h"
#include "Source/billing/IInvoiceVerification.h"
#include "Source/billing/uBillingListUIHelper.h"
#include "Source/billing/uBillingUIManager.h"
#include "Source/billing/uInvoice.h"
#include "Source/billing/uInvoiceManager.h"
#include "Source/billing/uScheduleServiceHelper.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "Source/uimanagers/uQuorvelUIHelper.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "Source/billing/uBillingDialogs.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QVBoxLayout>

namespace {

// Consolidated invoices have their own pair of layouts, and every other type shares the plain
// invoice pair.
QString ReportLayout(int AType, bool AOriginal)
{
    TReportConfigGroup* r = QuorvelConfigManager()->ReportConfigGroup();
    if (AType == itConsolidatedInvoice)
        return AOriginal ? r->GetReportInternalConsolidatedInvoiceOriginal()
                         : r->GetReportInternalConsolidatedInvoiceCopy();
    return AOriginal ? r->GetReportInternalInvoiceOriginal() : r->GetReportInternalInvoiceCopy();
}

} // namespace

TfrmBillingList::TfrmBillingList(int AKind, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_kind(AKind),
      m_invoice(InvoiceManager()->NewInvoice()),
      m_schedules(std::make_unique<TScheduleServiceHelper>())
{
    setObjectName(QStringLiteral("frmBillingList"));
    SetCaption(QStringLiteral("Invoices"));
    resize(1200, 700);
    auto action = [this](const char* AName, const QString& ACaption) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    actSageVerification = action("actSageVerification", QStringLiteral("Verify in Sage"));
    actViewVerificationResults = action("actViewVerificationResults", QStringLiteral("View Verification Results"));
    actNew = action("actNew", QStringLiteral("&New"));
    actNewSundrySalesInvoice = action("actNewSundrySalesInvoice", QStringLiteral("Sundry Sales Invoice"));
    actNewSundryCreditNote = action("actNewSundryCreditNote", QStringLiteral("Sundry Credit Note"));
    actNewSundryPurchaseInvoice = action("actNewSundryPurchaseInvoice", QStringLiteral("Sundry Purchase Invoice"));
    actNewSundryPurchaseCreditNote =
        action("actNewSundryPurchaseCreditNote", QStringLiteral("Sundry Purchase Credit Note"));
    actNewSalesInvoice = action("actNewSalesInvoice", QStringLiteral("Sales Invoice"));
    actNewCreditNote = action("actNewCreditNote", QStringLiteral("Credit Note"));
    actNewPurchaseInvoice = action("actNewPurchaseInvoice", QStringLiteral("Purchase Invoice"));
    actNewPurchaseCreditNote = action("actNewPurchaseCreditNote", QStringLiteral("Purchase Credit Note"));
    actAcceptInterimBill = action("actAcceptInterimBill", QStringLiteral("&Accept"));
    actRejectInterimBill = action("actRejectInterimBill", QStringLiteral("&Reject"));
    actRejectAllInterimBills = action("actRejectAllInterimBills", QStringLiteral("Reject All"));
    actEdit = action("actEdit", QStringLiteral("&Open"));
    actExportToExcel = action("actExportToExcel", QStringLiteral("Export To Excel"));
    actShowHideSearch = action("actShowHideSearch", QStringLiteral("Find"));
    actShowHideSearch->setCheckable(true);
    actShowHideSearch->setChecked(true);
    actViewBooking = action("actViewBooking", QStringLiteral("&View Booking"));
    actPrint = action("actPrint", QStringLiteral("&Print Selected"));
    actPrintOriginals = action("actPrintOriginals", QStringLiteral("Print Selected (Originals)"));
    acEmailSelected = action("acEmailSelected", QStringLiteral("Email Selected"));
    acEmailSelectedOriginals = action("acEmailSelectedOriginals", QStringLiteral("Email Selected (Originals)"));
    actSwitchScreen = action("actSwitchScreen", QStringLiteral("Interim Bills"));
    actClose = action("actClose", QStringLiteral("&Close"));
    actSearch = action("actSearch", QStringLiteral("&Search"));

    // The server refuses a credit note to a user without the item: none is offered.
    for (QAction* a :
         {actNewCreditNote, actNewSundryCreditNote, actNewPurchaseCreditNote, actNewSundryPurchaseCreditNote})
        a->setEnabled(MayMakeCreditNotes());
    // Holds the four sundry types. The other New actions are connected below but are not put in
    // this menu.
    popInvoiceChoice = new QMenu(this);
    for (QAction* a : {actNewSundrySalesInvoice, actNewSundryCreditNote, actNewSundryPurchaseInvoice,
                       actNewSundryPurchaseCreditNote})
        popInvoiceChoice->addAction(a);
    popPrint = new QMenu(QStringLiteral("&Print"), this);
    popPrint->addAction(actPrint);
    popPrint->addAction(actPrintOriginals);
    auto* rejectMenu = new QMenu(this);
    // A menu twin of the toolbar button. It triggers actRejectInterimBill, so both run the same
    // handler.
    auto* rejectSelected = rejectMenu->addAction(QStringLiteral("&Reject Selected"));
    rejectMenu->addAction(actRejectAllInterimBills);
    auto* verifyMenu = new QMenu(this);
    verifyMenu->addAction(actViewVerificationResults);

    tbActions = new TToolBar(this);
    tbActions->setObjectName(QStringLiteral("tbActions"));
    tbActions->AddToolButton(actShowHideSearch);
    tbActions->AddMenuButton(actSageVerification, verifyMenu);
    tbActions->AddMenuButton(actNew, popInvoiceChoice);
    tbActions->AddToolButton(actAcceptInterimBill);
    tbActions->AddMenuButton(actRejectInterimBill, rejectMenu);
    tbActions->AddToolButton(actEdit);
    tbActions->AddToolButton(actViewBooking);
    tbActions->AddToolButton(actPrint);
    tbActions->AddToolButton(actPrintOriginals);
    tbActions->AddToolButton(acEmailSelected);
    tbActions->AddToolButton(acEmailSelectedOriginals);
    tbActions->AddToolButton(actExportToExcel);
    tbActions->AddToolButton(actSwitchScreen);
    tbActions->AddToolButton(actClose);

    pnlSearchHost = new QWidget(this);
    pnlSearch = new QWidget(pnlSearchHost);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    auto* btnSearch = new QPushButton(QStringLiteral("&Search"), pnlSearchHost);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    auto* searchLayout = new QVBoxLayout(pnlSearchHost);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->addWidget(pnlSearch);
    searchLayout->addWidget(btnSearch, 0, Qt::AlignRight);

    grdListView = new TDataGrid(this);
    grdListView->setObjectName(QStringLiteral("grdListView"));
    grdListView->SetEditing(false);
    grdListView->SetMultiSelect(true);
    grdListView->SetFilterRowVisible(false);
    grdListView->SetFooterVisible(true);
    // Has no parent, so the destructor must delete it.
    dsList = new TDataSource();
    grdListView->SetDataSource(dsList);
    popListGrid = new QMenu(this);
    popListGrid->addAction(actEdit);
    popListGrid->addAction(actViewBooking);
    popPrintItem = popListGrid->addMenu(popPrint);
    popListGrid->addAction(actAcceptInterimBill);
    popListGrid->addAction(actRejectInterimBill);
    popListGrid->addAction(acEmailSelected);
    popListGrid->addAction(acEmailSelectedOriginals);
    grdListView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { popListGrid->popup(grdListView->mapToGlobal(APos)); });
    StatusBar = new QLabel(QStringLiteral("  0 Invoices Found"), this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbActions);
    layout->addWidget(pnlSearchHost);
    layout->addWidget(grdListView, 1);
    layout->addWidget(StatusBar);

    // Connects an action to a piece of work, with ShowingErrors around it. Commands can therefore
    // throw to stop, as PrintSelected does for unconfirmed invoices. The work receives the form as
    // an argument, so the lambdas below need not capture it.
    auto on = [this](QAction* AAction, auto AWork) {
        connect(AAction, &QAction::triggered, this, ShowingErrors([this, AWork] { AWork(this); }));
    };
    on(actSearch, [](TfrmBillingList* f) { f->actSearchExecute(); });
    connect(btnSearch, &QPushButton::clicked, actSearch, &QAction::trigger);
    on(actEdit, [](TfrmBillingList* f) { f->OpenInvoice(); });
    // Clicking the New button itself, without opening its menu, starts a sundry sales invoice.
    on(actNew, [](TfrmBillingList* f) { f->NewInvoice(itSundrySalesInvoice); });
    const std::pair<QAction*, int> types[] = {{actNewSalesInvoice, itSalesInvoice},
                                              {actNewCreditNote, itCreditNote},
                                              {actNewSundrySalesInvoice, itSundrySalesInvoice},
                                              {actNewSundryCreditNote, itSundryCreditNote},
                                              {actNewPurchaseInvoice, itPurchaseInvoice},
                                              {actNewPurchaseCreditNote, itPurchaseCreditNote},
                                              {actNewSundryPurchaseInvoice, itSundryPurchaseInvoice},
                                              {actNewSundryPurchaseCreditNote, itSundryPurchaseCreditNote}};
    for (const auto& [a, type] : types) {
        // A plain copy, because before C++20 a lambda cannot capture a structured binding such as
        // type.
        const int t = type;
        on(a, [t](TfrmBillingList* f) { f->NewInvoice(t); });
    }
    on(actViewBooking, [](TfrmBillingList* f) { f->ViewBooking(); });
    on(actPrint, [](TfrmBillingList* f) { f->PrintSelected(false); });
    on(actPrintOriginals, [](TfrmBillingList* f) { f->PrintSelected(true); });
    on(acEmailSelected, [](TfrmBillingList* f) { f->EmailSelected(); });
    // Both e-mail actions run the same method, which picks the original layouts in either case.
    on(acEmailSelectedOriginals, [](TfrmBillingList* f) { f->EmailSelected(); });
    on(actAcceptInterimBill, [](TfrmBillingList* f) { f->AcceptSelectedInterimBills(); });
    on(actRejectInterimBill, [](TfrmBillingList* f) { f->RejectSelectedInterimBills(); });
    connect(rejectSelected, &QAction::triggered, actRejectInterimBill, &QAction::trigger);
    on(actRejectAllInterimBills, [](TfrmBillingList* f) { f->RejectAllInterimBills(); });
    on(actSwitchScreen, [](TfrmBillingList* f) { f->SwitchScreen(); });
    on(actExportToExcel, [](TfrmBillingList* f) { f->ExportToExcel(); });
    on(actSageVerification, [](TfrmBillingList* f) { f->VerifySelectedInSage(); });
    on(actViewVerificationResults, [](TfrmBillingList* f) { f->ViewVerificationResults(); });
    connect(actShowHideSearch, &QAction::toggled, this, [this](bool AOn) { SetSearchVisible(AOn); });
    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    connect(grdListView, &TDataGrid::RecordDoubleClicked, this, ShowingErrors([this] { OpenInvoice(); }));
    connect(grdListView, &TDataGrid::SelectionChanged, this, [this] { m_helper->UpdateSelectionActions(); });

    // Made last because the helper is given this form, whose actions, grid and search panel must
    // exist by then. It is not initialised here: the Show and Prepare methods do that.
    m_helper = TBillingListUIHelper::Create(m_kind, this);
}

// The grid is a child widget and is destroyed after this body has run, so it must let go of the
// source before the source is deleted.
TfrmBillingList::~TfrmBillingList()
{
    grdListView->SetDataSource(nullptr);
    delete dsList;
}

// Initialise comes first, since the starting values are set on the helper's criteria. They must be
// in place before the search, which reads them. Nothing is shown here, so the list can be filled
// without opening the window.
void TfrmBillingList::PrepareList(bool ASearchNow, const QList<TInitialCriteria>& AInitialCriteria)
{
    m_helper->Initialise();
    for (const TInitialCriteria& c : AInitialCriteria)
        m_helper->Criteria()->SetItemValue(c.ItemName, c.Value);
    if (ASearchNow)
        actSearchExecute();
}

// Widens the window and does not narrow it. With 1300 wanted on a screen 1280 wide, a window of
// 1200 becomes 1280. With 1100 wanted it stays at 1200.
void TfrmBillingList::FitCommands()
{
    // Wide enough for every command of the kind, "Close" last among them, outside the tool bar's overflow.
    const int wanted = tbActions->sizeHint().width() + 2 * layout()->contentsMargins().left() + 8;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen to measure, the wanted width serves as its own limit.
    const int most = screen ? screen->availableGeometry().width() : wanted;
    if (width() < wanted)
        resize(std::min(wanted, most), height());
}

void TfrmBillingList::ShowList(bool ASearchNow, const QList<TInitialCriteria>& AInitialCriteria)
{
    PrepareList(ASearchNow, AInitialCriteria);
    FitCommands();
    ShowModal();
}

// With a booking number the list opens already searched and with the search panel folded away.
// With an empty one it opens unsearched, and the panel is left as it was.
void TfrmBillingList::ShowForBooking(const QString& ABookingNo, bool ACentralResBooking)
{
    m_helper->Initialise();
    if (!ABookingNo.isEmpty()) {
        m_helper->SearchForBooking(ABookingNo, ACentralResBooking);
        actShowHideSearch->setChecked(false);
    }
    FitCommands();
    ShowModal();
}

// ------------------------------------------------------------------ search and selection

QString TfrmBillingList::StatusText() const
{
    return StatusBar->text();
}

// Builds the SQL from the helper's query and the criteria, runs it and refreshes the status line
// and the actions. This is also how the list is refreshed after other commands, so it uses
// whatever the criteria hold at that moment.
void TfrmBillingList::actSearchExecute()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back on every way out, including an exception from the criteria check or the
    // query.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_helper->PrepareQuery(m_invoice.get());
    TQuorvelClientCriteria* criteria = m_helper->Criteria();
    // Checked before the grid is detached, so if a missing item makes this throw, the previous
    // result stays on show.
    criteria->CheckMandatoryItems();
    TMWClientQuery* q = m_invoice->GetSearchDataset();
    QString sql = q->SQL();
    criteria->ApplyToSQL(sql);
    // The grid is detached while the query is closed and reopened, so it does not follow a dataset
    // in between. If opening fails it stays detached, and SelectedRows then returns nothing.
    dsList->SetDataSet(nullptr);
    q->Close();
    q->SetSQL(sql);
    QuorvelDataLayer()->OpenQuery(q, {RowCap}, true, 0);
    dsList->SetDataSet(q);
    grdListView->FullExpand();
    const int count = q->RecordCount();
    QString status = QStringLiteral("  %1 %2 Found. ").arg(count).arg(m_helper->GetCaption());
    // The count cannot tell a cut-off result from one that has exactly RowCap rows, so both show
    // the notice.
    if (count == RowCap)
        status += QStringLiteral("Max records (%1) reached - refine Search Criteria.").arg(RowCap);
    StatusBar->setText(status);
    m_helper->UpdateSelectionActions();
}

// The numbers are record positions for RowText. Before the first search, or after a switch of
// screen, there is no open dataset and the result is empty.
QList<int> TfrmBillingList::SelectedRows()
{
    TDataSet* ds = dsList->DataSet();
    if (!ds || !ds->Active())
        return {};
    return grdListView->SelectedRecords();
}

// A column the current query lacks gives an empty string rather than an error, so callers must
// treat empty as "not known".
QString TfrmBillingList::RowText(int ARow, const QString& AField)
{
    TDataSet* ds = dsList->DataSet();
    if (!ds || !ds->Active())
        return QString();
    const TField* f = ds->FindField(AField);
    return f ? ds->RowValue(ARow, f).toString() : QString();
}

QStringList TfrmBillingList::SelectedInvoiceIDs()
{
    QStringList ids;
    for (int row : SelectedRows())
        ids.append(RowText(row, QStringLiteral("INVOICE_ID")));
    return ids;
}

// Notes the focused invoice and a neighbour by id, because the next search may move the rows. Call
// it before the work that may change the list, and RestoreFocus afterwards. The old ids are
// cleared first, so a list with no focus leaves nothing stale behind.
void TfrmBillingList::RememberFocus()
{
    m_focusedID.clear();
    m_neighbourID.clear();
    TDataSet* ds = dsList->DataSet();
    const int focused = grdListView->FocusedRecord();
    if (!ds || !ds->Active() || focused < 0)
        return;
    m_focusedID = RowText(focused, QStringLiteral("INVOICE_ID"));
    // The row above is preferred, and the first row takes the one below: focus on 4 gives 3, focus
    // on 0 gives 1. In a list of one row, 1 is not below the count, so there is no neighbour.
    const int neighbour = focused > 0 ? focused - 1 : focused + 1;
    if (neighbour < ds->RecordCount())
        m_neighbourID = RowText(neighbour, QStringLiteral("INVOICE_ID"));
}

// Searches again, then looks the remembered ids up in the new rows.
void TfrmBillingList::RestoreFocus()
{
    actSearchExecute();
    TDataSet* ds = dsList->DataSet();
    if (!ds || !ds->Active())
        return;
    // The neighbour is tried when the focused invoice is gone, for instance because it no longer
    // meets the criteria. If neither is found the focus is left as the search set it.
    for (const QString& id : {m_focusedID, m_neighbourID}) {
        if (id.isEmpty())
            continue;
        for (int row = 0; row < ds->RecordCount(); ++row)
            if (RowText(row, QStringLiteral("INVOICE_ID")) == id) {
                grdListView->SetFocusedRecord(row);
                return;
            }
    }
}

// ------------------------------------------------------------------ open, new, booking

void TfrmBillingList::OpenInvoice()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    // The focused row wins over the first selected one. The selection is used when no row has the
    // focus.
    const int row = grdListView->FocusedRecord() >= 0 ? grdListView->FocusedRecord() : rows.first();
    const QString type = RowText(row, QStringLiteral("Type"));
    RememberFocus();
    // An empty type, as when the query has no such column, is opened as a sales invoice. Plain
    // toInt would turn it into 0.
    TBillingUIManager::GetInstance()->ShowInvoice(type.isEmpty() ? int(itSalesInvoice) : type.toInt(),
                                                  RowText(row, QStringLiteral("INVOICE_ID")));
    RestoreFocus();
}

// The empty id means there is no existing invoice to open. The list is not searched again
// afterwards.
void TfrmBillingList::NewInvoice(int AType)
{
    TBillingUIManager::GetInstance()->ShowInvoice(AType, QString());
}

void TfrmBillingList::ViewBooking()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    const QString booking = RowText(grdListView->FocusedRecord() >= 0 ? grdListView->FocusedRecord() : rows.first(),
                                    QStringLiteral("BookingNo"));
    // A row without a booking, such as one whose query has no BookingNo column, is passed over
    // silently.
    if (booking.isEmpty())
        return;
    RememberFocus();
    TBillingUIManager::GetInstance()->ViewBooking(booking);
    RestoreFocus();
}

// ------------------------------------------------------------------ print and e-mail

void TfrmBillingList::PrintSelected(bool AOriginals)
{
    // The numbers are checked in a pass of their own, so one unconfirmed invoice stops the whole
    // batch before anything is printed.
    const QList<int> rows = SelectedRows();
    for (int row : rows)
        if (RowText(row, QStringLiteral("InvoiceNo")).trimmed().isEmpty())
            throw EInvoiceListException(QStringLiteral("Unable to print invoices. Unconfirmed invoices selected."));
    QList<IInvoiceReports::TReportItem> items;
    for (int row : rows) {
        // A row not marked "P" prints as an original whichever command was used. A row marked "P"
        // prints as a copy, unless originals were asked for.
        const bool original = RowText(row, QStringLiteral("Printed")) != QLatin1String("P") || AOriginals;
        items.append({RowText(row, QStringLiteral("INVOICE_ID")),
                      ReportLayout(RowText(row, QStringLiteral("Type")).toInt(), original)});
    }
    if (items.isEmpty())
        return;
    TUIManagerRegistry::Require<IInvoiceReports>()->PrintInvoices(items, false, true, QString());
    // Searching again reads the Printed values afresh, so a second print chooses its layouts from
    // the current state.
    RememberFocus();
    RestoreFocus();
}

void TfrmBillingList::EmailSelected()
{
    // Sends the selected invoices in one batch by way of a memory table, then offers to print
    // those that were not sent. The size limit is tested before any row is built.
    const QList<int> rows = SelectedRows();
    if (rows.size() > EmailCap)
        throw EInvoiceListException(QStringLiteral("The max no of invoices to email in one go is %1").arg(EmailCap));
    if (rows.isEmpty())
        return;
    TReportConfigGroup* reports = QuorvelConfigManager()->ReportConfigGroup();
    // Kind 66: the invoices-to-e-mail layout.
    std::unique_ptr<TkbmMemTable> table(MemTableManager()->CreateMemTable(66));
    // One table row for each invoice. EMAILED starts as false and is read again after sending, to
    // find the invoices that did not go.
    for (int row : rows) {
        const QString id = RowText(row, QStringLiteral("INVOICE_ID"));
        table->Append();
        table->FieldByName(QStringLiteral("INVOICE_ID"))->SetValue(id);
        table->FieldByName(QStringLiteral("REPORT_PARAMS"))->SetValue(id);
        table->FieldByName(QStringLiteral("REPORT_NAME"))
            ->SetValue(RowText(row, QStringLiteral("Type")).toInt() == itConsolidatedInvoice
                           ? reports->GetReportInternalConsolidatedInvoiceOriginalEmail()
                           : reports->GetReportInternalInvoiceOriginalEmail());
        table->FieldByName(QStringLiteral("EMAILED"))->SetValue(false);
        table->FieldByName(QStringLiteral("EMAIL"))->SetValue(RowText(row, QStringLiteral("email")));
        table->FieldByName(QStringLiteral("CC_EMAIL"))->SetValue(RowText(row, QStringLiteral("cc_email")));
        table->FieldByName(QStringLiteral("SITE_ID"))->SetValue(RowText(row, QStringLiteral("Site_ID")));
        table->FieldByName(QStringLiteral("INVOICE_NO"))->SetValue(RowText(row, QStringLiteral("InvoiceNo")));
        table->FieldByName(QStringLiteral("CLIENT_NO"))->SetValue(RowText(row, QStringLiteral("CLIENT_NO")));
        table->Post();
    }
    QString message;
    {
        // The braces end the wait cursor and the disabled toolbar right after sending, before the
        // questions below appear. The guard does the same if sending throws.
        tbActions->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([this] {
            QApplication::restoreOverrideCursor();
            tbActions->setEnabled(true);
        });
        TQuorvelReportServiceHelper helper;
        message = helper.EmailInvoiceReports(table.get());
    }
    bool printed = false;
    // An empty message means there is nothing to report, and the print question is skipped.
    if (!message.isEmpty()
        && MessageDlg(message + QStringLiteral("\r\nDo you wish to print them?"), mtWarning, {mbYes, mbNo}) == mrYes) {
        QSet<QString> unsent;
        for (table->First(); !table->Eof(); table->Next())
            if (!table->FieldByName(QStringLiteral("EMAILED"))->AsBoolean())
                unsent.insert(table->FieldByName(QStringLiteral("INVOICE_ID"))->AsString());
        // PrintSelected works from the grid's selection, so the unsent invoices are found again by
        // id and made the selection, replacing the user's own.
        QList<int> select;
        TDataSet* ds = dsList->DataSet();
        for (int row = 0; ds && row < ds->RecordCount(); ++row)
            if (unsent.contains(RowText(row, QStringLiteral("INVOICE_ID"))))
                select.append(row);
        grdListView->ClearSelection();
        grdListView->SelectRecords(select);
        PrintSelected(false);
        printed = true;
    }
    MessageDlg(QStringLiteral("Finished"), mtInformation, {mbOK});
    // PrintSelected searches again itself after printing, so the refresh here is for the case
    // where it was not called.
    if (!printed) {
        RememberFocus();
        RestoreFocus();
    }
}

// ------------------------------------------------------------------ interim bills

bool TfrmBillingList::ConfirmClientsOnStop()
{
    // Asks one question however many of the selected bills belong to stopped clients, which are
    // marked by a ClientStatus of "-1". With none of them the answer is true and no question
    // appears.
    bool onStop = false;
    for (int row : SelectedRows())
        if (RowText(row, QStringLiteral("ClientStatus")) == QLatin1String("-1"))
            onStop = true;
    return !onStop
           || MessageDlg(
                  QStringLiteral(
                      "Some of the Interm Bills select belong to Clients that are ON STOP. Are you sure you would "
                      "like to continue?"),
                  mtWarning, {mbYes, mbNo})
                  == mrYes;
}

void TfrmBillingList::RemoveSelectedRows()
{
    // The ids are collected before the first deletion, because deleting shifts the rows below.
    // With rows 2 and 5 selected, removing row 2 moves the other to 4. Locate then finds each one
    // wherever it now stands.
    const QStringList ids = SelectedInvoiceIDs();
    TDataSet* ds = dsList->DataSet();
    if (!ds || !ds->Active())
        return;
    // Taken off the list only: the server has already changed them.
    for (const QString& id : ids)
        if (ds->Locate(QStringLiteral("INVOICE_ID"), id, {}))
            ds->Delete();
    m_helper->UpdateSelectionActions();
}

void TfrmBillingList::AcceptSelectedInterimBills()
{
    // The ids are taken before the questions, then come the general confirmation, the stopped
    // clients, and the server. A "No" at either question ends it with nothing changed.
    const QStringList ids = SelectedInvoiceIDs();
    if (ids.isEmpty())
        return;
    if (MessageDlg(QStringLiteral("Are you sure you want to Accept the Selected Interim Bills?"), mtConfirmation,
                   {mbYes, mbNo})
        != mrYes)
        return;
    if (!ConfirmClientsOnStop())
        return;
    // The bills go to the server in one call, and the rows leave the list only if it reports
    // success. On failure the list and selection stay, so the user can try again.
    if (m_schedules->ConfirmPartBills(TScheduleServiceHelper::QuotedIDList(ids))) {
        MessageDlg(QStringLiteral("Interim Bills Accepted"), mtInformation, {mbOK});
        RemoveSelectedRows();
    } else {
        MessageDlg(QStringLiteral("Unable To Accept Interim Bills"), mtError, {mbOK});
    }
}

void TfrmBillingList::RejectSelectedInterimBills()
{
    // Works as accepting does, but without the question about stopped clients.
    const QStringList ids = SelectedInvoiceIDs();
    if (ids.isEmpty())
        return;
    if (MessageDlg(QStringLiteral("Are you sure you want to Reject the Selected Interim Bills?"), mtConfirmation,
                   {mbYes, mbNo})
        != mrYes)
        return;
    if (m_schedules->RejectPartBills(TScheduleServiceHelper::QuotedIDList(ids))) {
        MessageDlg(QStringLiteral("Interim Bills Rejected"), mtInformation, {mbOK});
        RemoveSelectedRows();
    } else {
        MessageDlg(QStringLiteral("Unable To Reject Interim Bills"), mtError, {mbOK});
    }
}

// Locks the toolbar, grid and search area together, so no second command can be started from them
// while a long one runs.
void TfrmBillingList::SetControlsEnabled(bool AEnabled)
{
    tbActions->setEnabled(AEnabled);
    grdListView->setEnabled(AEnabled);
    pnlSearchHost->setEnabled(AEnabled);
}

// Works on the rows now loaded, not on the selection. A search that stopped at RowCap therefore
// leaves the bills beyond it untouched.
void TfrmBillingList::RejectAllInterimBills()
{
    if (MessageDlg(QStringLiteral("WARNING!!! This will reject all loaded Interim Bills. Continue?"), mtWarning,
                   {mbYes, mbNo})
        != mrYes)
        return;
    SetControlsEnabled(false);
    // Covers the early return for an empty list and any exception, either of which would otherwise
    // leave the window locked.
    const auto enable = qScopeGuard([this] { SetControlsEnabled(true); });
    QStringList ids;
    TDataSet* ds = dsList->DataSet();
    for (int row = 0; ds && ds->Active() && row < ds->RecordCount(); ++row)
        ids.append(RowText(row, QStringLiteral("INVOICE_ID")));
    if (ids.isEmpty())
        return;
    if (m_schedules->RejectPartBills(TScheduleServiceHelper::QuotedIDList(ids))) {
        MessageDlg(QStringLiteral("Interim Bills Rejected"), mtInformation, {mbOK});
        // A new search instead of removing rows one by one. If the last one was cut off at RowCap,
        // it can bring in further bills.
        actSearchExecute();
    } else {
        MessageDlg(QStringLiteral("Unable To Reject Interim Bills"), mtError, {mbOK});
    }
}

// ------------------------------------------------------------------ switch, search panel, export

void TfrmBillingList::ReplaceHelper()
{
    // Swaps in the helper for the current kind. The search panel is emptied by deleting its direct
    // children alone. Deeper widgets are destroyed with their parents, so a recursive list would
    // delete them twice.
    m_helper = TBillingListUIHelper::Create(m_kind, this);
    // The old set's controls go with the old helper's criteria; the panel takes the new ones.
    for (QWidget* w : pnlSearch->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete w;
    // Runs after the clearing, so that the controls the new helper sets up are not deleted with
    // the old ones.
    m_helper->Initialise();
}

void TfrmBillingList::SwitchScreen()
{
    // Toggles between kinds 0 and 1. ReplaceHelper reads m_kind, so it has to change first.
    m_kind = m_kind == 0 ? 1 : 0;
    dsList->SetDataSet(nullptr);
    TMWClientQuery* q = m_invoice->GetSearchDataset();
    q->Close();
    // Both kinds share this one query, so the old column definitions are dropped to keep them from
    // being applied to the other kind's result.
    q->FieldDefs().Clear();
    ReplaceHelper();
    // The new kind has its own criteria and no search is run here, so the panel is opened for the
    // user to fill in.
    SetSearchVisible(true);
}

// Keeps the panel and its button in step, whichever was changed first. Changing the button calls
// this method again through toggled, and by then the two agree, so it goes no further.
void TfrmBillingList::SetSearchVisible(bool AVisible)
{
    pnlSearchHost->setVisible(AVisible);
    if (actShowHideSearch->isChecked() != AVisible)
        actShowHideSearch->setChecked(AVisible);
}

void TfrmBillingList::ExportToExcel()
{
    TQuorvelUIHelper::ExportGridToExcel(grdListView, m_helper->GetLayoutName(), true, true);
}

// ------------------------------------------------------------------ posted verification

void TfrmBillingList::VerifySelectedInSage()
{
    // "No" keeps the earlier results and carries on with the verification. It does not cancel the
    // command.
    if (MessageDlg(QStringLiteral(
                       "Do you wish to clear all previous verification results before Verifying Selected Invoices?"),
                   mtConfirmation, {mbYes, mbNo})
        == mrYes)
        TInvoiceManager::DeleteInvoicePostingVerificationResults();
    const QStringList ids = SelectedInvoiceIDs();
    if (ids.isEmpty()) {
        MessageDlg(QStringLiteral("Nothing to Verify"), mtInformation, {mbOK});
    } else {
        IInvoiceVerification* verification = TUIManagerRegistry::Require<IInvoiceVerification>();
        auto* progress = new QProgressBar(this);
        // The progress bar is a temporary last row of the window's layout. The guard removes it
        // when this branch ends, after the count has been shown, and also if the verification
        // throws.
        const auto freeProgress = qScopeGuard([progress] { delete progress; });
        layout()->addWidget(progress);
        const int compared = verification->VerifyInvoices(ids, progress);
        MessageDlg(QString::number(compared) + QStringLiteral(" Invoice(s) Compared in Sage"), mtInformation, {mbOK});
    }
    // Shown even when nothing was selected, so earlier results can still be looked at.
    TBillingUIManager::GetInstance()->ShowPostedVerificationResults();
}

void TfrmBillingList::ViewVerificationResults()
{
    TBillingUIManager::GetInstance()->ShowPostedVerificationResults();
}
