/*
 * Lists banked payments that are not yet posted and sends the selected ones out by one of two
 * routes: a CSV file or the configured accounts package. Both routes turn the selected rows into
 * quoted receipt numbers, do their output, mark receipts as posted and reload the list. Since the
 * list query asks for unposted payments, marking is what removes a row from it. One cached query
 * feeds the grid through dsPayments and is detached while it is reopened or while a posting runs.
 */
#include "AccountingInterface/fPaymentsPosting.h"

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
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmStreamFormat.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/ShowingErrors.h"
#include "vcl/DateTime.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/NumberFormat.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QVBoxLayout>


namespace {

const QString LoadPaymentsToPost = QStringLiteral("TfrmPayments.LoadPaymentsToPost");
// Banked, not yet posted, not on account, and of an amount.
const QString Unposted = QStringLiteral(
    "coalesce(p.\"Posted_to_Accounts\", 0) = 0 and p.\"Banking Sheet Ref\" <> '' and p.\"Method of Payment\" <> "
    "'ACCOUNT' and p.\"Payment\" is not null and p.\"Payment\" <> 0");

// The numbers have to arrive already quoted, as SelectedReceipts supplies them, since they go into
// the SQL text as they are.
QString ReceiptCondition(const QStringList& AQuotedReceipts)
{
    return QStringLiteral("p.\"Receipt No\" in (%1)").arg(JoinQuotedIDs(AQuotedReceipts));
}

} // namespace

TfrmPaymentsPosting::TfrmPaymentsPosting(QWidget* AOwner) : TfrmBaseFormClass(AOwner)
{
    setObjectName(QStringLiteral("frmPaymentsPosting"));
    SetCaption(QStringLiteral("Payment Posting"));
    resize(1100, 600);
    auto action = [this](const char* AName, const QString& ACaption) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    actSelectAll = action("actSelectAll", QStringLiteral("&Select All"));
    actUnselectAll = action("actUnselectAll", QStringLiteral("&Unselect All"));
    actViewInvoice = action("actViewInvoice", QStringLiteral("View &Invoice"));
    actViewBooking = action("actViewBooking", QStringLiteral("View &Booking"));
    actGenerateExportFile = action("actGenerateExportFile", QStringLiteral("&Generate Export File"));
    actFind = action("actFind", QStringLiteral("&Find"));
    actFind->setVisible(false);
    actPostToSage = action("actPostToSage", QStringLiteral("Post To Sage"));
    actClose = action("actClose", QStringLiteral("&Close"));
    actRefresh = action("actRefresh", QStringLiteral("&Refresh"));
    actSearch = action("actSearch", QStringLiteral("S&earch"));

    ToolBar1 = new TToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // "&Find" stays in the action list only: the window has no search panel to show.
    for (QAction* a : {actSelectAll, actUnselectAll, actViewInvoice, actViewBooking, actGenerateExportFile,
                       actPostToSage, actClose})
        ToolBar1->AddToolButton(a);

    tvPayments = new TDataGrid(this);
    tvPayments->setObjectName(QStringLiteral("tvPayments"));
    tvPayments->SetEditing(false);
    tvPayments->SetMultiSelect(true);
    tvPayments->SetFilterRowVisible(false);
    dsPayments = new TDataSource();
    dsPayments->setParent(this);
    tvPayments->SetDataSource(dsPayments);
    BuildColumns();

    StatusBar1 = new QWidget(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* status = new QHBoxLayout(StatusBar1);
    status->setContentsMargins(2, 0, 2, 0);
    pnlCount = new QLabel(StatusBar1);
    pnlCount->setObjectName(QStringLiteral("pnlCount"));
    pnlCount->setFixedWidth(250);
    pnlSelected = new QLabel(StatusBar1);
    pnlSelected->setObjectName(QStringLiteral("pnlSelected"));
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
    layout->addWidget(tvPayments, 1);
    layout->addWidget(StatusBar1);

    // Each handler runs inside ShowingErrors, so the execute methods can throw and leave the
    // reporting to it. The lambdas capture nothing and get the window as an argument.
    auto on = [this](QAction* AAction, auto AWork) {
        connect(AAction, &QAction::triggered, this, ShowingErrors([this, AWork] { AWork(this); }));
    };
    on(actSelectAll, [](TfrmPaymentsPosting* f) {
        f->tvPayments->FullExpand();
        f->tvPayments->SelectAll();
        f->UpdateActions();
    });
    on(actUnselectAll, [](TfrmPaymentsPosting* f) {
        f->tvPayments->ClearSelection();
        f->UpdateActions();
    });
    on(actViewInvoice, [](TfrmPaymentsPosting* f) { f->actViewInvoiceExecute(); });
    on(actViewBooking, [](TfrmPaymentsPosting* f) { f->actViewBookingExecute(); });
    on(actGenerateExportFile, [](TfrmPaymentsPosting* f) { f->actGenerateExportFileExecute(); });
    on(actPostToSage, [](TfrmPaymentsPosting* f) { f->actPostToSageExecute(); });
    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    connect(tvPayments, &TDataGrid::SelectionChanged, this, [this] { UpdateActions(); });
    connect(tvPayments, &TDataGrid::FocusedRecordChanged, this, [this] { UpdateActions(); });
    // The record's source decides which viewer opens. A single selected record comes before the
    // focused one, and a row with another source opens nothing.
    connect(tvPayments, &TDataGrid::RecordDoubleClicked, this, ShowingErrors([this] {
                const QList<int> selected = tvPayments->SelectedRecords();
                const int record = selected.size() == 1 ? selected.first() : tvPayments->FocusedRecord();
                if (record < 0)
                    return;
                const QString source = RowText(record, QStringLiteral("SOURCE"));
                if (source == QLatin1String("Invoice"))
                    actViewInvoiceExecute();
                else if (source == QLatin1String("Booking"))
                    actViewBookingExecute();
            }));
    UpdateActions();
}

TfrmPaymentsPosting::~TfrmPaymentsPosting()
{
    // The query is a member and dies before the base deletes dsPayments, so the link is cut while
    // both exist.
    dsPayments->SetDataSet(nullptr);
}

void TfrmPaymentsPosting::BuildColumns()
{
    auto add = [this](const char* AField, const char* ACaption, int AWidth, bool AVisible = true) {
        TGridColumn* c = tvPayments->AddColumn(QString::fromLatin1(AField), QString::fromLatin1(ACaption), AWidth,
                                               AVisible);
        c->SetFiltering(false);
        return c;
    };
    add("SOURCE", "Source", 70);
    add("Banking Sheet Ref", "Banking Sheet Ref", 120);
    add("Site ID", "Site ID", 60);
    add("Site Name", "Site Name", 120);
    // Works on the stored value rather than the cell text, so the time part can be dropped: 5
    // March 2024 14:30 shows as the date alone. A value of another type keeps the text it came
    // with.
    add("Date", "Date", 90)->OnGetDisplayText = [this](TGridColumn*, int ARecord, QString& AText) {
        TDataSet* ds = dsPayments->DataSet();
        const TField* f = ds ? ds->FindField(QStringLiteral("Date")) : nullptr;
        const QVariant value = f ? ds->RowValue(ARecord, f) : QVariant();
        if (value.metaType() == QMetaType::fromType<TDateTime>())
            AText = DateToStr(value.value<TDateTime>());
    };
    // Shows two decimals, so 12.5 becomes 12.50. Text that does not parse as an amount is left as
    // it is.
    add("Net Amount", "Net Amount", 90)->OnGetDisplayText = [](TGridColumn*, int, QString& AText) {
        Currency amount;
        if (Currency::TryParse(AText.trimmed(), amount))
            AText = FormatCurr(QStringLiteral("0.00"), amount);
    };
    add("Type", "Type", 80);
    add("Account Reference", "Account Reference", 120);
    add("Nominal A/C Ref", "Nominal A/C Ref", 110);
    add("Department Code", "Department Code", 110);
    add("Reference", "Reference", 90);
    add("Details", "Details", 120);
    add("Tax Code", "Tax Code", 70);
    add("Tax Amount", "Tax Amount", 80);
    add("Exchange Rate", "Exchange Rate", 90);
    add("Extra Reference", "Extra Reference", 140);
    add("INVOICE_TYPE", "INVOICE_TYPE", 60, false);
    add("Receipt No", "Receipt No", 90);
}

TMWClientQuery* TfrmPaymentsPosting::PaymentsQuery()
{
    // Created on first use and then kept. The unposted condition is added inside this branch, so
    // repeated calls do not pile up copies of it in the SQL.
    if (!m_query) {
        TQuorvelDataLayer* dl = QuorvelDataLayer();
        m_query.reset(dl->CreateQuery(nullptr, LoadPaymentsToPost));
        m_query->SetSQL(TQuorvelDataLayer::AddWhereClause(m_query->SQL(), Unposted, true));
    }
    return m_query.get();
}

void TfrmPaymentsPosting::Refresh()
{
    TMWClientQuery* q = PaymentsQuery();
    // The grid is detached before the query closes and attached again once it is open, so it does
    // not follow the dataset through the reload. Record numbers taken before this point must not
    // be used afterwards.
    dsPayments->SetDataSet(nullptr);
    q->Close();
    PostingManager()->OpenQueryWithParams(q, {});
    dsPayments->SetDataSet(q);
    tvPayments->FullExpand();
    pnlCount->setText(QString::number(q->RecordCount()) + QStringLiteral(" Unposted Payments"));
    UpdateActions();
}

void TfrmPaymentsPosting::ShowPaymentsPosting()
{
    Refresh();
    ShowModal();
}

QString TfrmPaymentsPosting::RowText(int ARecord, const QString& AField) const
{
    // A missing or closed dataset, a negative record or an unknown field gives an empty string. So
    // no row can be read while the dataset is detached.
    TDataSet* ds = dsPayments->DataSet();
    if (!ds || !ds->Active() || ARecord < 0)
        return QString();
    const TField* f = ds->FindField(AField);
    return f ? ds->RowValue(ARecord, f).toString() : QString();
}

void TfrmPaymentsPosting::UpdateActions()
{
    TDataSet* ds = dsPayments->DataSet();
    const bool rows = ds && ds->Active() && !ds->IsEmpty();
    const QList<int> selected = rows ? tvPayments->SelectedRecords() : QList<int>();
    // The source stays empty unless exactly one record is selected, and an empty source matches
    // neither type: one invoice row enables View Invoice alone, two rows enable neither view
    // action.
    const QString source = selected.size() == 1 ? RowText(selected.first(), QStringLiteral("SOURCE")) : QString();
    actViewInvoice->setEnabled(source == QLatin1String("Invoice"));
    actViewBooking->setEnabled(source == QLatin1String("Booking"));
    // Enabled as soon as the list has rows, even with none selected; the export itself then asks
    // for a selection.
    actGenerateExportFile->setEnabled(rows);
    pnlSelected->setText(QString::number(rows ? tvPayments->SelectedRowCount() : 0) + QStringLiteral(" selected"));
}

void TfrmPaymentsPosting::actViewInvoiceExecute()
{
    const QList<int> selected = tvPayments->SelectedRecords();
    if (selected.size() != 1)
        return;
    // On an invoice row this field holds the invoice number, on a booking row the booking number.
    // The invoice viewer needs the type as well, and a type that is not a number is read as 0.
    const QString invoice = RowText(selected.first(), QStringLiteral("Extra Reference")).trimmed();
    if (invoice.isEmpty())
        return;
    TBillingUIManager::GetInstance()->ShowInvoice(
        int(TInvoiceManager::IntToInvoiceType(RowText(selected.first(), QStringLiteral("invoice_type")).toInt())),
        invoice);
}

void TfrmPaymentsPosting::actViewBookingExecute()
{
    const QList<int> selected = tvPayments->SelectedRecords();
    if (selected.size() != 1)
        return;
    const QString booking = RowText(selected.first(), QStringLiteral("Extra Reference")).trimmed();
    if (!booking.isEmpty())
        TBookingUIManager::GetInstance()->DisplayBooking(booking);
}

QStringList TfrmPaymentsPosting::SelectedReceipts()
{
    QStringList receipts;
    const QList<int> records = tvPayments->SelectedRecords();
    // Callers turn away an empty selection first; a range of 0 to 0 would put the bar into its
    // busy state.
    ProgressBar->setRange(0, int(records.size()));
    ProgressBar->setValue(0);
    for (int record : records) {
        const QString receipt = RowText(record, QStringLiteral("Receipt No"));
        // A row without a receipt number is left out but still moves the bar: three rows with one
        // blank give two receipts and a bar at 3.
        if (!receipt.isEmpty())
            receipts << TQuorvelDataLayer::SQLQuotedValue(receipt);
        ProgressBar->setValue(ProgressBar->value() + 1);
    }
    return receipts;
}

void TfrmPaymentsPosting::WritePaymentsCsv(TkbmCustomMemTable& ATable, QIODevice& AFile)
{
    // Commas separate the fields, double quotes enclose them and % is the escape character. Text
    // goes out in code page 1252, where a pound sign is the single byte A3, so a reader expecting
    // UTF-8 would misread it.
    TkbmCSVStreamFormat format(true, u',', u'"');
    format.SetEscape(u'%');
    format.SetEncoding(TCsvEncoding::CodePage1252);
    ATable.SaveToStreamViaFormat(AFile, format);
}

// Setting the flag to -1 takes the receipts out of the Unposted condition. Null and 0 both count
// as not posted, here as there.
void TfrmPaymentsPosting::MarkPosted(const QStringList& AQuotedReceipts)
{
    // With no receipts the list in the SQL would have no members, so no statement is run.
    if (AQuotedReceipts.isEmpty())
        return;
    // A receipt posted already keeps the time it was posted.
    ExecPostingStatement(QStringLiteral("update \"Payment\" set \"Posted_to_Accounts\" = -1, \"Posted On\" = "
                                        "current_timestamp where \"Receipt No\" in (%1) and "
                                        "coalesce(\"Posted_to_Accounts\", 0) = 0")
                             .arg(JoinQuotedIDs(AQuotedReceipts)));
}

void TfrmPaymentsPosting::actGenerateExportFileExecute()
{
    // Counted now because Refresh reloads the grid before the message is shown.
    const int selectedRows = tvPayments->SelectedRowCount();
    if (tvPayments->SelectedRecords().isEmpty()) {
        MessageDlg(QStringLiteral("Select the payments to export first."), mtInformation, {mbOK});
        return;
    }
    TFileDialogRequest request;
    request.Save = true;
    request.Filter = QStringLiteral("*.csv|*.csv");
    request.DefaultExt = QStringLiteral("csv");
    // In this format mm is the month and nn the minutes, so 5 March 2024 at 14:07 suggests
    // 2024-03-05-14-07.csv.
    request.FileName = FormatDateTime(QStringLiteral("yyyy-mm-dd-hh-nn"), Now()) + QStringLiteral(".csv");
    const QString fileName = PromptForFileName(request);
    if (fileName.isEmpty())
        return;
    // Clears the bar on every way out from here, exceptions included.
    const auto reset = qScopeGuard([this] { ProgressBar->setValue(0); });
    QFile file(fileName);
    // Opened before the query runs, so a path that cannot be written stops the export with no
    // payment marked. Truncate replaces the content of an existing file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Unable to create \"%1\": %2").arg(fileName, file.errorString()));
    const QStringList receipts = SelectedReceipts();
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> q(dl->CreateQuery(nullptr, LoadPaymentsToPost));
    // Still unposted: a receipt another workstation posted meanwhile is not exported twice.
    q->SetSQL(TQuorvelDataLayer::AddWhereClause(
        q->SQL(), ReceiptCondition(receipts) + QStringLiteral(" and ") + Unposted, true));
    PostingManager()->OpenQueryWithParams(q.get(), {});
    WritePaymentsCsv(*q, file);
    // Checked ahead of marking: buffered data can still fail to reach the disk, as when it is
    // full, and the payments then have to stay unposted so that they can be exported again.
    if (!file.flush())
        throw Exception(QStringLiteral("Unable to write \"%1\": %2").arg(fileName, file.errorString()));
    file.close();
    MarkPosted(receipts);
    Refresh();
    MessageDlg(QString::number(selectedRows) + QStringLiteral(" payments have been exported"), mtConfirmation, {mbOK});
    UpdateActions();
}

void TfrmPaymentsPosting::actPostToSageExecute()
{
    if (tvPayments->SelectedRecords().isEmpty())
        return;
    TInvoicePostingController* controller = ConfiguredPostingManager()->GetInvoicePostingController();
    // A target without receipt steps would post nothing and mark nothing: say so before anything begins.
    if (!controller->PostsReceipts()) {
        MessageDlg(QStringLiteral("The posting configuration in use does not post receipts to the accounts package, "
                                  "so no payment was posted. Use \"Generate Export File\" to export them."),
                   mtWarning, {mbOK});
        return;
    }
    // Collected while the grid still has its dataset; after the detach below, RowText would give
    // empty strings.
    const QStringList receipts = SelectedReceipts();
    // The grid follows none of the run's changes; it shows the list again whatever happens.
    dsPayments->SetDataSet(nullptr);
    // PaymentsQuery returns the same cached query, so after an exception the rows loaded before
    // are back on view. On success Refresh has already bound it, and this binds it again.
    const auto rebind = qScopeGuard([this] {
        ProgressBar->setValue(0);
        dsPayments->SetDataSet(PaymentsQuery());
    });
    // Clients of the selected receipts with neither account_ref nor Account No are given a
    // reference before posting starts. A client with either one is left alone, and distinct lists
    // a client once however many payments are selected.
    if (QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientAccountRefEnabled())
        GiveClientsAccountReferences(
            QStringLiteral("select distinct c.\"Client No\" from \"Client\" c join \"Payment\" p on p.\"Client No\" = "
                           "c.\"Client No\" where %1 and c.account_ref is null and c.\"Account No\" is null")
                .arg(ReceiptCondition(receipts)));
    // Started after the references are given, so the reported time covers posting, marking and the
    // day sheet work.
    QElapsedTimer timer;
    timer.start();
    QStringList posted, bankingSheets;
    ProgressBar->setValue(0);
    // The controller reports back through posted and bankingSheets. Marking uses posted rather
    // than the selection, so a receipt missing from it stays in the list for another run.
    controller->PostPayments(receipts, posted, &bankingSheets, ProgressBar);
    // Marked before the report, so a failing mark is never shown as a finished posting.
    MarkPosted(posted);
    if (!posted.isEmpty()) {
        // Blank entries go and a sheet is kept once, so A, blank, A, B becomes A, B and no sheet
        // is passed on twice.
        QStringList sheets = bankingSheets;
        sheets.removeAll(QString());
        sheets.removeDuplicates();
        TDMDaySheetFix fix;
        fix.FixDaySheetList(&sheets);
    }
    // The time is shown to one decimal: 2345 ms reads as 2.3 seconds.
    MessageDlg(QString::number(posted.size()) + QStringLiteral(" Payments posted in ")
                   + QString::number(double(timer.elapsed()) / 1000.0, 'f', 1) + QStringLiteral(" seconds"),
               mtInformation, {mbOK});
    Refresh();
}

void ShowPaymentsPosting()
{
    TfrmPaymentsPosting form;
    form.ShowPaymentsPosting();
}
