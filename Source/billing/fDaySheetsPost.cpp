/*
 * Shows the unposted day sheets in a grid and posts them on request through a posting service
 * looked up in the UI manager registry. One day sheet object supplies the rows: the constructor
 * loads it and links its dataset to the grid through a data source. Refreshing closes that
 * dataset, loads again and renews the link. Posting passes the same object to the service, then
 * reports the counts and time and refreshes the list.
 */
#include "Source/billing/fDaySheetsPost.h"

#include "Source/billing/IDaySheetPosting.h"
#include "Source/billing/uBillingDialogs.h"
#include "Source/billing/uDaySheet.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

TfrmDaySheetsPost::TfrmDaySheetsPost(QWidget* AParent)
    : TForm(AParent), m_daySheets(TDaySheetManager::NewDaySheet()), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmDaySheetsPost"));
    setWindowTitle(QStringLiteral("Day Sheets Post"));
    resize(620, 420);
    const auto button = [this](const char* AName, const QString& ACaption) {
        auto* b = new QPushButton(ACaption, this);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    btnRefresh = button("btnRefresh", QStringLiteral("&Refresh"));
    btnPostItems = button("btnPostItems", QStringLiteral("&Post Items"));
    btnClose = button("btnClose", QStringLiteral("&Close"));
    grdDaySheets = new TDataGrid(this);
    grdDaySheets->setObjectName(QStringLiteral("grdDaySheets"));
    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // The progress bar stands over the status line's first panel.
    ProgressBar = new QProgressBar(StatusBar);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    auto* status = new QHBoxLayout(StatusBar);
    status->setContentsMargins(0, 0, 0, 0);
    status->addWidget(ProgressBar);
    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(btnRefresh);
    toolbar->addWidget(btnPostItems);
    toolbar->addStretch(1);
    toolbar->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(grdDaySheets, 1);
    layout->addWidget(StatusBar);

    grdDaySheets->AddColumn(QStringLiteral("Banking Sheet Ref"), QStringLiteral("Banking Sheet Ref"), 110);
    grdDaySheets->AddColumn(QStringLiteral("Date"), QStringLiteral("Date"), 90);
    grdDaySheets->AddColumn(QStringLiteral("Site ID"), QStringLiteral("Site ID"), 60);
    grdDaySheets->AddColumn(QStringLiteral("Cash Cust Invs Posted"), QStringLiteral("Cash Cust Invs Posted"), 120);
    grdDaySheets->AddColumn(QStringLiteral("Acc Cust Invs Posted"), QStringLiteral("Acc Cust Invs Posted"), 120);
    grdDaySheets->AddColumn(QStringLiteral("PAYMENTS_POSTED"), QStringLiteral("Payments Posted"), 110);

    connect(btnRefresh, &QPushButton::clicked, this, ShowingErrors([this] { actRefreshExecute(); }));
    connect(btnPostItems, &QPushButton::clicked, this, ShowingErrors([this] { actPostItemsExecute(); }));
    SetModalResultOnClick(btnClose, mrCancel);

    m_daySheets->LoadUnpostedDaySheets();
    m_source->SetDataSet(m_daySheets->GetDataset());
    grdDaySheets->SetDataSource(m_source.get());
}

TfrmDaySheetsPost::~TfrmDaySheetsPost()
{
    // The grid is a child widget, deleted by the base class destructor after m_source is already
    // gone. Detaching it here keeps it from holding a dangling pointer in between.
    grdDaySheets->SetDataSource(nullptr);
}

void TfrmDaySheetsPost::actRefreshExecute()
{
    // The old rows are closed before loading, and the dataset is asked for again afterwards, so
    // the grid doesn't depend on the load keeping the same dataset object.
    m_daySheets->GetDataset()->Close();
    m_daySheets->LoadUnpostedDaySheets();
    m_source->SetDataSet(m_daySheets->GetDataset());
}

// Invoices take precedence: 5 invoices and 2 payments report only the 5. Payments are named only
// when no invoice was posted, so 0 and 3 in 2.34 seconds gives the payments text with 3 and 2.3.
// When both are zero, the invoice text appears with 0.
QString TfrmDaySheetsPost::PostedMessage(int AInvoicesPosted, int APaymentsPosted, double ASeconds)
{
    const QString seconds = QString::number(ASeconds, 'f', 1);
    if (AInvoicesPosted > 0 || APaymentsPosted == 0)
        return QStringLiteral("%1 Invoice(s) Posted in %2 seconds").arg(AInvoicesPosted).arg(seconds);
    return QStringLiteral("%1 Payments(s) Posted in %2 seconds").arg(APaymentsPosted).arg(seconds);
}

void TfrmDaySheetsPost::actPostItemsExecute()
{
    if (!m_daySheets->IsActive() || m_daySheets->IsEmpty())
        return;
    // Looked up before the guard below exists, so an exception here shows no count message and
    // reloads nothing.
    IDaySheetPosting* posting = TUIManagerRegistry::Require<IDaySheetPosting>();
    QElapsedTimer timer;
    timer.start();
    // Declared before the guard, which captures it and the timer by reference. Locals are
    // destroyed in reverse order, so both are still alive when the guard runs.
    IDaySheetPosting::TCounts counts;
    // The counts reached are shown and the list reloaded also when posting fails.
    const auto report = qScopeGuard([&] {
        // The elapsed time is read before the dialog opens, so the wait for the user's OK isn't
        // counted.
        MessageDlg(PostedMessage(counts.InvoicesPosted, counts.PaymentsPosted, double(timer.elapsed()) / 1000.0),
                   mtInformation, {mbOK});
        actRefreshExecute();
    });
    posting->PostDaySheet(m_daySheets.get(), ProgressBar, counts);
}
