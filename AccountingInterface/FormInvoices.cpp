/*
 * Lists invoices and credit notes in a grid, posts the selected ones through the posting
 * controller, or changes their posted flag directly in the database. The constructor opens the
 * list with the unposted condition, while a search rebuilds the SQL from the criteria; both work
 * on the one m_query and show it through dsInvoices. Either way the data source is detached before
 * the query closes and attached again once it is open. Posting and marking gather quoted invoice
 * ids from the selected rows, pass the day sheets concerned to the repair, then reload the list
 * and with it the button states.
 */
#include "AccountingInterface/FormInvoices.h"

#include "AccountingInterface/UDMDBCON.h"
#include "AccountingInterface/UDMQuorvelDB.h"
#include "AccountingInterface/UInvoiceDetails.h"
#include "AccountingInterface/qmPostingManager.h"
#include "AccountingInterface/uInvoicePostingController.h"
#include "AccountingInterface/uPostingStatements.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/UDMDaySheetFix.h"
#include "Source/billing/uBillingUIManager.h"
#include "Source/billing/uInvoiceManager.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/ShowingErrors.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Marking sends the ids once more than this many are gathered.
constexpr int MarkBatchSize = 100;
// The coalesce makes a null flag count as 0, so an invoice whose flag was never set is listed as
// unposted too.
const QString NotPosted = QStringLiteral("(coalesce(\"Invoice Header\".\"Invs Posted\", 0) = 0)");

// Drops empty entries, then sorts, because std::unique removes only neighbouring duplicates: "7",
// "", "3", "7" becomes "3", "7". The order is that of text, so "10" comes before "9".
QStringList SortedUnique(QStringList AList)
{
    AList.removeAll(QString());
    std::sort(AList.begin(), AList.end());
    AList.erase(std::unique(AList.begin(), AList.end()), AList.end());
    return AList;
}

// Clients of the invoices without any reference get one, each number drawn on the server.
void GiveAccountReferences(const QStringList& AQuotedIDs)
{
    // The join gives one row per invoice, so "distinct" keeps a client with several invoices from
    // appearing more than once. A client with either an account_ref or an "Account No" is left
    // out. The ids must arrive already quoted for SQL, as both are placed in the text as they
    // stand.
    GiveClientsAccountReferences(
        QStringLiteral("select distinct \"Client\".\"Client No\" from \"Client\" join \"Invoice Header\" on "
                       "\"Invoice Header\".\"ClientNo\" = \"Client\".\"Client No\" where "
                       "\"Invoice Header\".INVOICE_ID in (%1) and \"Client\".account_ref is null and "
                       "\"Client\".\"Account No\" is null")
            .arg(JoinQuotedIDs(AQuotedIDs)));
}
} // namespace

// ------------------------------------------------------------------ search panel

TInvoicesToPostUIHelper::TInvoicesToPostUIHelper(TfrmInvoices* AForm)
    : m_form(AForm),
      m_criteria(QuorvelClientCriteriaManager()->CreateClientCriteria(QStringLiteral("InvoicesToPostSearch")))
{
}

// Defaulted here because the header only forward-declares TQuorvelClientCriteria, and unique_ptr
// needs the complete type to delete it.
TInvoicesToPostUIHelper::~TInvoicesToPostUIHelper() = default;

void TInvoicesToPostUIHelper::Initialise()
{
    m_form->pnlSearch->setMinimumHeight(170);
    m_criteria->BuildControls(m_form->pnlSearch, 4);
}

// Works on the window's own query, so the SQL built here is also what a later refresh runs again.
// The statement is prepared afresh on each search, which keeps the criteria of an earlier search
// from piling up in it. The NotPosted condition of the constructor is not added here.
void TInvoicesToPostUIHelper::Search()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, including an exception from the criteria or the query.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    TMWClientQuery* q = m_form->ListQuery();
    // The grid must let go of the query before it is closed and its SQL replaced.
    m_form->dsInvoices->SetDataSet(nullptr);
    q->Close();
    TDMQuorvelDB::PrepareInvoicesQuery(q);
    // Checked before the SQL is assembled, so a missing mandatory entry ends the search before the
    // query is opened.
    m_criteria->CheckMandatoryItems();
    QString sql = q->SQL();
    m_criteria->ApplyToSQL(sql);
    q->SetParamCheck(true);
    q->SetSQL(sql);
    QuorvelDataLayer()->OpenQuery(q, {TfrmInvoices::MaxRecords}, true, 0);
    m_form->dsInvoices->SetDataSet(q);
    m_form->wwgInvoices->FullExpand();
    m_form->UpdateActions();
}

// ------------------------------------------------------------------ the window

TfrmInvoices::TfrmInvoices(QWidget* AOwner) : TfrmBaseFormClass(AOwner)
{
    setObjectName(QStringLiteral("frmInvoices"));
    SetCaption(QStringLiteral("Invoice and Credit Note Postings"));
    resize(1100, 650);
    // Each action has the window as its parent and is destroyed with it.
    auto action = [this](const char* AName, const QString& ACaption) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    actSelectAll = action("actSelectAll", QStringLiteral("&Select All"));
    actUnselectAll = action("actUnselectAll", QStringLiteral("&Unselect All"));
    actViewInvoice = action("actViewInvoice", QStringLiteral("View &Invoice"));
    actViewBooking = action("actViewBooking", QStringLiteral("View &Booking"));
    actPostItems = action("actPostItems", QStringLiteral("&Post Items"));
    actFind = action("actFind", QStringLiteral("&Find"));
    actFind->setCheckable(true);
    actSearch = action("actSearch", QStringLiteral("S&earch"));
    actClose = action("actClose", QStringLiteral("&Close"));
    actRefresh = action("actRefresh", QStringLiteral("&Refresh"));
    acMarkInvoiceAsPosted = action("acMarkInvoiceAsPosted", QStringLiteral("Mark as Posted"));
    acMarkInvoiceNotAsPosted = action("acMarkInvoiceNotAsPosted", QStringLiteral("Mark as NOT Posted"));
    // Refresh has neither a tool button nor a menu entry, so it is attached to the window itself.
    addAction(actRefresh);

    ToolBar1 = new TToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->AddToolButton(actSelectAll);
    ToolBar1->AddToolButton(actUnselectAll);
    ToolBar1->addSeparator();
    ToolBar1->AddToolButton(actViewInvoice);
    ToolBar1->AddToolButton(actViewBooking);
    ToolBar1->addSeparator();
    ToolBar1->AddToolButton(actPostItems);
    ToolBar1->AddToolButton(actFind)->setObjectName(QStringLiteral("tbtnFind"));
    ToolBar1->addSeparator();
    ToolBar1->AddToolButton(actClose);
    ToolBar1->AddToolButton(acMarkInvoiceAsPosted);
    ToolBar1->AddToolButton(acMarkInvoiceNotAsPosted);

    pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    auto* searchLayout = new QVBoxLayout(pnlSearch);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->addStretch();
    btnSearch = new QPushButton(QStringLiteral("S&earch"), pnlSearch);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setDefault(true);
    searchLayout->addWidget(btnSearch, 0, Qt::AlignRight | Qt::AlignBottom);
    bvlBottom = new QFrame(this);
    bvlBottom->setObjectName(QStringLiteral("bvlBottom"));
    static_cast<QFrame*>(bvlBottom)->setFrameShape(QFrame::HLine);

    wwgInvoices = new TDataGrid(this);
    wwgInvoices->setObjectName(QStringLiteral("wwgInvoices"));
    wwgInvoices->SetEditing(false);
    wwgInvoices->SetMultiSelect(true);
    wwgInvoices->SetFilterRowVisible(false);
    dsInvoices = new TDataSource();
    dsInvoices->setParent(this);
    wwgInvoices->SetDataSource(dsInvoices);
    popGrid = new QMenu(this);
    popGrid->addAction(actViewInvoice);
    popGrid->addAction(actViewBooking);
    wwgInvoices->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the position in the grid's coordinates, while popup expects screen
    // coordinates.
    connect(wwgInvoices, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { popGrid->popup(wwgInvoices->mapToGlobal(APos)); });
    connect(wwgInvoices, &TDataGrid::SelectionChanged, this, [this] { UpdateActions(); });

    StatusBar1 = new QWidget(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* status = new QHBoxLayout(StatusBar1);
    status->setContentsMargins(2, 0, 2, 0);
    pnlCount = new QLabel(StatusBar1);
    pnlCount->setFixedWidth(400);
    pnlSelected = new QLabel(StatusBar1);
    pnlSelected->setFixedWidth(150);
    ProgressBar = new QProgressBar(StatusBar1);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setFixedWidth(300);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    status->addWidget(pnlCount);
    status->addWidget(pnlSelected);
    status->addWidget(ProgressBar);
    status->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ToolBar1);
    layout->addWidget(pnlSearch);
    layout->addWidget(bvlBottom);
    layout->addWidget(wwgInvoices, 1);
    layout->addWidget(StatusBar1);

    // Qt does not support exceptions leaving a slot, so the work runs inside ShowingErrors. AWork
    // is captured by value because the connection outlives this call.
    auto on = [this](QAction* AAction, auto AWork) {
        connect(AAction, &QAction::triggered, this, ShowingErrors([this, AWork] { AWork(this); }));
    };
    on(actSelectAll, [](TfrmInvoices* f) {
        f->wwgInvoices->SelectAll();
        f->UpdateActions();
    });
    on(actUnselectAll, [](TfrmInvoices* f) {
        f->wwgInvoices->ClearSelection();
        f->UpdateActions();
    });
    on(actViewInvoice, [](TfrmInvoices* f) { f->actViewInvoiceExecute(); });
    on(actViewBooking, [](TfrmInvoices* f) { f->actViewBookingExecute(); });
    on(actPostItems, [](TfrmInvoices* f) { f->actPostItemsExecute(); });
    // The panel is hidden only after a search that succeeded; when Search raises, it stays open
    // with the entries still in it.
    on(actSearch, [](TfrmInvoices* f) {
        f->m_helper->Search();
        f->SetSearchVisible(false);
    });
    // The button triggers the action instead of searching itself, so both take the same path and
    // the same error handling.
    connect(btnSearch, &QPushButton::clicked, actSearch, &QAction::trigger);
    on(actRefresh, [](TfrmInvoices* f) { f->RefreshInvoicesList(); });
    on(acMarkInvoiceAsPosted, [](TfrmInvoices* f) { f->MarkSelected(true); });
    on(acMarkInvoiceNotAsPosted, [](TfrmInvoices* f) { f->MarkSelected(false); });
    connect(actFind, &QAction::toggled, this, [this](bool AOn) { SetSearchVisible(AOn); });
    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(mrOk); });

    // The toolbar, panel, grid and status labels must all exist by now: the helper works on the
    // panel and the grid, and OpenList ends in UpdateActions, which sets the actions and
    // pnlSelected.
    m_helper = std::make_unique<TInvoicesToPostUIHelper>(this);
    BuildColumns();
    m_query.reset(QuorvelDataLayer()->CreateRawQuery(false));
    TDMQuorvelDB::PrepareInvoicesQuery(m_query.get());
    // The unposted condition goes into the SQL before the first opening and stays there for
    // refreshes until a search replaces the statement.
    m_query->SetSQL(TQuorvelDataLayer::ApplyCriteriaToUnionParts(m_query->SQL(), NotPosted));
    OpenList();
    SetSearchVisible(false);
    const int count = m_query->RecordCount();
    QString text = QString::number(count) + QStringLiteral(" Unposted Invoices/Credit Notes");
    // With 3000 rows the text gains the note on the maximum; with 2999 it shows the count alone.
    if (count == MaxRecords)
        text += QStringLiteral(". Max records (") + QString::number(MaxRecords) + QStringLiteral(") reached.");
    pnlCount->setText(text);
}

// The query is a member and is freed right after this body, but dsInvoices is a child object that
// lives on until the base class destroys its children. Without detaching, it would be left
// pointing at a freed query.
TfrmInvoices::~TfrmInvoices()
{
    dsInvoices->SetDataSet(nullptr);
}

// The display handlers change only the text shown in the grid. RowText reads the dataset, so the
// other methods still see raw values such as -1 for a posted invoice. The site column is hidden
// because it serves as the grouping level.
void TfrmInvoices::BuildColumns()
{
    auto add = [this](const char* AField, const char* ACaption, int AWidth, bool AVisible = true,
                      const char* AName = nullptr) {
        TGridColumn* c = wwgInvoices->AddColumn(QString::fromLatin1(AField), QString::fromLatin1(ACaption), AWidth,
                                                AVisible, AName ? QString::fromLatin1(AName) : QString());
        c->SetFiltering(false);
        return c;
    };
    add("Site Name", "Site Name", 100, false)->SetGroupIndex(0);
    add("InvoiceNo", "Invoice No.", 80);
    add("Account No", "Account No", 80);
    add("Type", "Type", 120)->OnGetDisplayText = [](TGridColumn*, int, QString& AText) {
        AText = TInvoiceManager::GetInvoiceTypeNameFromString(AText);
    };
    add("BookingNo", "Booking No.", 80);
    add("Name", "Name", 160);
    add("NetTotal", "Net Total", 80);
    add("VatAmount", "Vat Amount", 80);
    add("GrossTotal", "Gross Total", 80);
    add("InvoiceDate", "Invoice Date", 90);
    // Only "0" and "-1" are translated; another value is shown as it is stored.
    add("Cust is an Account", "Account", 130)->OnGetDisplayText = [](TGridColumn*, int, QString& AText) {
        if (AText.trimmed() == QLatin1String("0"))
            AText = QStringLiteral("Cash Customers");
        else if (AText.trimmed() == QLatin1String("-1"))
            AText = QStringLiteral("Account Customers");
    };
    // An empty flag reads "No", in line with NotPosted, which treats null as 0.
    add("Invs Posted", "Posted", 50, true, "POSTED")->OnGetDisplayText = [](TGridColumn*, int, QString& AText) {
        if (AText.trimmed() == QLatin1String("0") || AText.trimmed().isEmpty())
            AText = QStringLiteral("No");
        else if (AText.trimmed() == QLatin1String("-1"))
            AText = QStringLiteral("Yes");
    };
    add("Cash Sheet Id", "Banking Sheet No", 100);
    add("INVOICE_ID", "Invoice Id", 100);
    add("Cash Sheet Id", "Cash Sheet Id", 80, false, "DBColumn1");
}

// Runs whatever SQL the query holds at the moment: the unposted list after construction, or the
// last search once one has been made. Closing and reopening is what brings in changes made in the
// database.
void TfrmInvoices::OpenList()
{
    dsInvoices->SetDataSet(nullptr);
    m_query->Close();
    QuorvelDataLayer()->OpenQuery(m_query.get(), {MaxRecords}, true, 0);
    dsInvoices->SetDataSet(m_query.get());
    wwgInvoices->FullExpand();
    UpdateActions();
}

// Entries changed on the search panel have no effect here, since only Search puts them into the
// SQL.
void TfrmInvoices::RefreshInvoicesList()
{
    OpenList();
}

// setChecked fires the toggled signal, which calls this method again with the same value. By then
// the action's state matches AVisible, so the second call skips setChecked and the recursion ends.
void TfrmInvoices::SetSearchVisible(bool AVisible)
{
    pnlSearch->setVisible(AVisible);
    bvlBottom->setVisible(AVisible);
    if (actFind->isChecked() != AVisible)
        actFind->setChecked(AVisible);
}

// Gives an empty text when no dataset is attached, when it is closed or when the field is unknown.
// Callers that convert the result with toInt therefore get 0 in those cases.
QString TfrmInvoices::RowText(int ARecord, const QString& AField) const
{
    TDataSet* ds = dsInvoices->DataSet();
    if (!ds || !ds->Active())
        return QString();
    const TField* f = ds->FindField(AField);
    return f ? ds->RowValue(ARecord, f).toString() : QString();
}

// The selection is read only when there are rows. Post Items needs just a non-empty list, so it
// can be started with nothing selected and then reports that there is nothing to post.
void TfrmInvoices::UpdateActions()
{
    TDataSet* ds = dsInvoices->DataSet();
    const bool rows = ds && ds->Active() && !ds->IsEmpty();
    const QList<int> selected = rows ? wwgInvoices->SelectedRecords() : QList<int>();
    actViewInvoice->setEnabled(rows);
    actPostItems->setEnabled(rows);
    // The size test comes first, so first() is not called on an empty selection.
    actViewBooking->setEnabled(selected.size() == 1
                               && !RowText(selected.first(), QStringLiteral("BookingNo")).trimmed().isEmpty());
    pnlSelected->setText(QString::number(selected.size()) + QStringLiteral(" selected"));
}

// Opens the focused row, which need not be among the selected ones; a negative record means that
// no row has the focus.
void TfrmInvoices::actViewInvoiceExecute()
{
    const int record = wwgInvoices->FocusedRecord();
    if (record < 0)
        return;
    TBillingUIManager::GetInstance()->ShowInvoice(RowText(record, QStringLiteral("Type")).toInt(),
                                                 RowText(record, QStringLiteral("INVOICE_ID")));
}

// A single selected row wins over the focused one; with none or several selected, the focused row
// decides.
void TfrmInvoices::actViewBookingExecute()
{
    const QList<int> selected = wwgInvoices->SelectedRecords();
    const int record = selected.size() == 1 ? selected.first() : wwgInvoices->FocusedRecord();
    if (record < 0)
        return;
    const QString booking = RowText(record, QStringLiteral("BookingNo")).trimmed();
    if (!booking.isEmpty())
        TBookingUIManager::GetInstance()->DisplayBooking(booking);
}

// Only selected rows that are still unposted go to the controller, which reports back the invoices
// it posted and their cash sheets. The calls before, during and after the run share one details
// object and must keep this order. Flags and day sheets are handled last, from what was reported
// and not from what was asked for.
void TfrmInvoices::actPostItemsExecute()
{
    TqmPostingManager* manager = PostingManager();
    manager->Verify = false;
    actPostItems->setEnabled(false);
    // Enables the action again on every way out, including the early return for an empty id list
    // and an exception during the run.
    const auto enable = qScopeGuard([this] { actPostItems->setEnabled(true); });
    TInvoicePostingController* controller = manager->GetInvoicePostingController();
    std::unique_ptr<TInvoiceDetails> details = controller->NewInvoiceDetails();
    QStringList ids;
    // The try block stands inside the loop, so a row that raises shows its message and is left out
    // while the remaining rows are still gathered.
    for (int record : wwgInvoices->SelectedRecords()) {
        try {
            // An empty flag converts to 0 and so counts as unposted; rows holding -1 are skipped.
            if (RowText(record, QStringLiteral("Invs Posted")).toInt() == 0) {
                details->Clear();
                ids << TQuorvelDataLayer::SQLQuotedValue(RowText(record, QStringLiteral("INVOICE_ID")));
            }
        } catch (const Exception& e) {
            MessageDlg(e.Message(), mtError, {mbOK});
        }
    }
    if (ids.isEmpty()) {
        MessageDlg(QStringLiteral("Nothing to post"), mtInformation, {mbOK});
        return;
    }
    // Started after the rows are gathered, so time spent on their error messages is not counted,
    // while account references and day sheet repair are. An elapsed 12340 ms is reported as 12.3
    // seconds.
    QElapsedTimer timer;
    timer.start();
    if (QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientAccountRefEnabled())
        GiveAccountReferences(ids);
    QStringList posted, cashSheets;
    controller->BeforePostSelectedInvoices(details.get());
    controller->PostSelectedInvoices(details.get(), posted, &cashSheets, ids, DMDBCONIgnoreAuditDuplicates(),
                                     ProgressBar);
    const int count = int(posted.size());
    controller->AfterPostSelectedInvoices(details.get(), count);
    // Verify was cleared at the start; if it is set by the time the run ends, neither the flags
    // nor the day sheets are touched.
    if (count > 0 && !manager->Verify) {
        details->SetPostedFlags(posted);
        // Invoices not on a day sheet have none to repair.
        const QStringList sheets = SortedUnique(cashSheets);
        TDMDaySheetFix fix;
        fix.FixDaySheetList(&sheets);
    }
    MessageDlg(QString::number(count) + QStringLiteral(" Invoice(s) Posted in ")
                   + QString::number(double(timer.elapsed()) / 1000.0, 'f', 1) + QStringLiteral(" seconds"),
               mtInformation, {mbOK});
    RefreshInvoicesList();
}

// Sends only rows whose flag differs from the wanted state. Here -1 alone counts as posted:
// marking rows with -1, 0 and an empty flag as posted updates the last two. Taking the mark back
// also clears POST_TO_ACCOUNTS_TS, so no posting time remains on an unposted invoice.
void TfrmInvoices::MarkSelected(bool APosted)
{
    const QList<int> selected = wwgInvoices->SelectedRecords();
    if (selected.isEmpty())
        return;
    QStringList ids, cashSheets;
    int count = 0;
    // Sends the gathered ids as one statement and empties the list for the next batch. The empty
    // check matters for the closing call, because "in ()" without ids would not be valid SQL.
    auto send = [&] {
        if (ids.isEmpty())
            return;
        ExecPostingStatement(APosted ? QStringLiteral("update \"Invoice Header\" set \"Invs Posted\" = -1 where "
                                                      "invoice_id in (%1)")
                                           .arg(JoinQuotedIDs(ids))
                                     : QStringLiteral("update \"Invoice Header\" set \"Invs Posted\" = 0, "
                                                      "POST_TO_ACCOUNTS_TS = null where invoice_id in (%1)")
                                           .arg(JoinQuotedIDs(ids)));
        count += int(ids.size());
        ++StatementsSent;
        ids.clear();
    };
    for (int record : selected) {
        const bool posted = RowText(record, QStringLiteral("Invs Posted")).toInt() == -1;
        if (posted == APosted)
            continue;
        ids << TQuorvelDataLayer::SQLQuotedValue(RowText(record, QStringLiteral("INVOICE_ID")));
        cashSheets << RowText(record, QStringLiteral("Cash Sheet Id"));
        // The test is "greater than", so a batch goes out at 101 ids. For 250 rows to change, two
        // batches of 101 are sent here and the closing call sends the other 48, three statements
        // in all.
        if (ids.size() > MarkBatchSize)
            send();
    }
    send();
    // The sheets of all batches are repaired together after the last update, so a sheet shared by
    // many invoices is passed on once.
    const QStringList sheets = SortedUnique(cashSheets);
    TDMDaySheetFix fix;
    fix.FixDaySheetList(&sheets);
    MessageDlg(QString::number(count)
                   + (APosted ? QStringLiteral(" invoices marked as posted") : QStringLiteral(" invoices marked as NOT posted")),
               mtConfirmation, {mbOK});
    // Search builds the SQL from the criteria again, so from here on the list follows the search
    // panel instead of the statement set at opening.
    m_helper->Search();
    SetSearchVisible(false);
}

// Initialise has to be called separately after construction: the constructor creates the search
// panel but does not fill it with the criteria controls.
void ShowInvoicesToPost()
{
    TfrmInvoices form;
    form.Helper()->Initialise();
    form.ShowModal();
}
