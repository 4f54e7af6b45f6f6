/*
 * Lets the user search for clients with consolidated invoicing and open the consolidation detail
 * or the client record for the current row. Search builds the query from the criteria controls,
 * runs it and binds the result to the grid. OpenClient and ViewClient both start from
 * CurrentClientNo and do nothing when it is empty. The client object owns the query that the
 * searches, the grid and the row lookups share, so each search replaces the rows they all see.
 */
#include "Source/clients/fConsolidatedInvoicingList.h"

#include "Source/billing/uBillingDialogs.h"
#include "Source/clients/fConsolidatedInvoicing.h"
#include "Source/clients/uClient.h"
#include "Source/clients/uClientUIManager.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {
const QString ListName = QStringLiteral("Consolidated Invoicing Clients");
}

// Builds the form without running a search, so the grid has no data source and the status line
// reads 0 until Search is called.
TfrmConsolidatedInvoicingList::TfrmConsolidatedInvoicingList(QWidget* AParent)
    : TfrmQuorvelForm(AParent), m_client(std::make_unique<TClient>()), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmConsolidatedInvoicingList"));
    SetCaption(QStringLiteral("Consolidated Invoice Schedules"));
    resize(640, 480);
    const auto button = [this](QWidget* AParent, const char* AName, const QString& ACaption) {
        auto* b = new QPushButton(ACaption, AParent);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    pnlSearch->setFixedHeight(70);
    auto* criteriaHost = new QWidget(pnlSearch);
    m_criteria.reset(
        QuorvelClientCriteriaManager()->CreateClientCriteria(QStringLiteral("ConsolidatedInvoicingSearch")));
    // The criteria object creates its own input controls inside criteriaHost; Search later uses
    // the same object to put the conditions into the SQL.
    m_criteria->BuildControls(criteriaHost, 3);
    btnSearch = button(pnlSearch, "btnSearch", QStringLiteral("&Search"));
    auto* search = new QHBoxLayout(pnlSearch);
    search->addWidget(criteriaHost, 1);
    search->addWidget(btnSearch, 0, Qt::AlignBottom);
    btnFind = button(this, "btnFind", QStringLiteral("Find"));
    btnOpen = button(this, "btnOpen", QStringLiteral("&Open"));
    btnViewClient = button(this, "btnViewClient", QStringLiteral("View Client"));
    btnClose = button(this, "btnClose", QStringLiteral("&Close"));
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {btnFind, btnOpen, btnViewClient})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(btnClose);
    grdClients = new TDataGrid(this);
    grdClients->setObjectName(QStringLiteral("grdClients"));
    grdClients->SetEditing(false);
    grdClients->AddColumn(QStringLiteral("Client No"), QStringLiteral("Client No."), 45);
    grdClients->AddColumn(QStringLiteral("Account No"), QStringLiteral("Account No."), 45);
    grdClients->AddColumn(QStringLiteral("Name"), QStringLiteral("Client Name"), 260);
    grdClients->AddColumn(QStringLiteral("LAST_CONSOLIDATED_DATE"), QStringLiteral("Last Consolidated Date"), 110);
    StatusBar = new QLabel(QStringLiteral("  0 ") + ListName + QStringLiteral(" Found"), this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(pnlSearch);
    layout->addWidget(grdClients, 1);
    layout->addWidget(StatusBar);

    connect(btnSearch, &QPushButton::clicked, this, ShowingErrors([this] { Search(); }));
    // Find shows or hides the search panel; it does not run a search.
    connect(btnFind, &QPushButton::clicked, this, [this] { pnlSearch->setVisible(!pnlSearch->isVisible()); });
    connect(btnOpen, &QPushButton::clicked, this, ShowingErrors([this] { OpenClient(); }));
    connect(grdClients, &TDataGrid::RecordDoubleClicked, this, ShowingErrors([this] { OpenClient(); }));
    connect(btnViewClient, &QPushButton::clicked, this, ShowingErrors([this] { ViewClient(); }));
    SetModalResultOnClick(btnClose, mrCancel);
}

TfrmConsolidatedInvoicingList::~TfrmConsolidatedInvoicingList()
{
    // The grid is a child widget and outlives this class's members, so it lets go of the data
    // source before that is destroyed.
    grdClients->SetDataSource(nullptr);
}

TModalResult TfrmConsolidatedInvoicingList::Execute()
{
    SetCaption(ListName);
    return ShowModal();
}

QString TfrmConsolidatedInvoicingList::StatusText() const
{
    return StatusBar->text();
}

void TfrmConsolidatedInvoicingList::Search()
{
    // The reset has to come first: the SQL is read back from the query, extended with the criteria
    // and stored again. Without it, a second search would start from text that already holds the
    // first one's conditions.
    m_client->ResetSearchConsolidatedInvoicingQuery();
    TMWClientQuery* q = m_client->GetQuery();
    QString sql = q->SQL();
    m_criteria->ApplyToSQL(sql);
    q->Close();
    // Parameter checking is switched on before the SQL is set so that pRowLimit is recognised in
    // the new text and can be given its value below.
    q->SetParamCheck(true);
    q->SetSQL(sql);
    q->ParamByName(QStringLiteral("pRowLimit")).Value = 5000;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    {
        // The guard restores the cursor when the block ends, even if Open throws; otherwise the
        // wait cursor would remain for the whole application.
        const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        q->Open();
    }
    m_source->SetDataSet(q);
    grdClients->SetDataSource(m_source.get());
    // Twelve rows give "  12 Consolidated Invoicing Clients Found", the same form as the initial
    // text.
    StatusBar->setText(QStringLiteral("  %1 ").arg(q->RecordCount()) + ListName + QStringLiteral(" Found"));
    SetCaption(ListName);
}

// Returns the trimmed number from the grid's focused row, or from the dataset's current row when
// none is focused. Before the first search, or when nothing was found, the result is empty.
QString TfrmConsolidatedInvoicingList::CurrentClientNo()
{
    TMWClientQuery* q = m_client->GetQuery();
    if (!q || !q->Active() || q->IsEmpty())
        return QString();
    const int record = grdClients->FocusedRecord();
    if (record >= 0)
        return q->RowValue(record, q->FieldByName(QStringLiteral("Client No"))).toString().trimmed();
    return q->FieldByName(QStringLiteral("Client No"))->AsString().trimmed();
}

void TfrmConsolidatedInvoicingList::OpenClient()
{
    const QString clientNo = CurrentClientNo();
    if (clientNo.isEmpty())
        return;
    TfrmConsolidatedInvoicing detail(clientNo, this);
    detail.Execute();
    // The search is repeated however the detail form was closed, so a new consolidation can show
    // in the Last Consolidated Date column.
    Search();
}

void TfrmConsolidatedInvoicingList::ViewClient()
{
    const QString clientNo = CurrentClientNo();
    if (clientNo.isEmpty())
        return;
    TMWClientQuery* q = m_client->GetQuery();
    // A non-empty client number means the query is open and has rows, so it is not checked again.
    // The row is chosen as in CurrentClientNo, which keeps the number and the type from the same
    // client.
    const int record = grdClients->FocusedRecord();
    const QString type = record >= 0 ? q->RowValue(record, q->FieldByName(QStringLiteral("Client Type"))).toString()
                                     : q->FieldByName(QStringLiteral("Client Type"))->AsString();
    TClientUIManager::GetInstance()->EditClient(clientNo, type, true);
}
