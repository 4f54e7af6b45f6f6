/*
 * Shows the stored outcome of dry-run postings in a read-only grid, grouped by whether the invoice
 * is in the accounting package. The constructor binds the grid to a data source that has no
 * dataset yet, so nothing is listed until LoadResults opens the query and attaches it. The two
 * view commands read the current record of that same query, while the export works from the grid.
 * Delete All clears the stored results and goes back through LoadResults, so the grid and the
 * count in the status line follow.
 */
#include "Source/billing/fDryRunResults.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/IInvoiceNeighbours.h"
#include "Source/billing/uBillingUIManager.h"
#include "Source/billing/uInvoiceManager.h"
#include "Source/uimanagers/uQuorvelUIHelper.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "Source/billing/uBillingDialogs.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

namespace {} // namespace

TfrmDryRunResults::TfrmDryRunResults(QWidget* AOwner) : TfrmQuorvelForm(AOwner), m_source(new TDataSource())
{
    setObjectName(QStringLiteral("frmDryRunResults"));
    SetCaption(QStringLiteral("Sage Invoice Posted Verification"));
    resize(900, 500);
    auto action = [this](const char* AName, const QString& ACaption) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    actDeleteAll = action("actDeleteAll", QStringLiteral("&Delete All"));
    actExport = action("actExport", QStringLiteral("Export To Excel"));
    actViewInvoice = action("actViewInvoice", QStringLiteral("View &Invoice"));
    actViewBooking = action("actViewBooking", QStringLiteral("View &Booking"));
    actClose = action("actClose", QStringLiteral("&Close"));
    tbActions = new TToolBar(this);
    for (QAction* a : {actDeleteAll, actExport, actViewInvoice, actViewBooking, actClose})
        tbActions->AddToolButton(a);

    grdDryRunResultsView = new TDataGrid(this);
    grdDryRunResultsView->setObjectName(QStringLiteral("grdDryRunResultsView"));
    grdDryRunResultsView->SetEditing(false);
    grdDryRunResultsView->SetFilterRowVisible(false);
    grdDryRunResultsView->AddColumn(QStringLiteral("INVOICE_NO"), QStringLiteral("Invoice No."), 90);
    grdDryRunResultsView->AddColumn(QStringLiteral("OLD_INVOICE_NUMBER"), QStringLiteral("Old Invoice No."), 100);
    grdDryRunResultsView->AddColumn(QStringLiteral("BOOKING_ID"), QStringLiteral("Booking No."), 90);
    TGridColumn* type = grdDryRunResultsView->AddColumn(QStringLiteral("INVOICE_TYPE"), QStringLiteral("Type"), 130);
    // Only the displayed text is replaced by the type's name. The field keeps its code, which
    // actViewInvoiceExecute reads as an integer.
    type->OnGetDisplayText = [](TGridColumn*, int, QString& AText) {
        AText = TInvoiceManager::GetInvoiceTypeNameFromString(AText);
    };
    grdDryRunResultsView->AddColumn(QStringLiteral("NET_DIFFERENCE"), QStringLiteral("Net Difference"), 100);
    grdDryRunResultsView->AddColumn(QStringLiteral("VAT_DIFFERENCE"), QStringLiteral("VAT Difference"), 100);
    grdDryRunResultsView->AddColumn(QStringLiteral("INVOICE_ID"), QStringLiteral("Invoice ID"), 60, false);
    TGridColumn* inPackage = grdDryRunResultsView->AddColumn(QStringLiteral("IS_IN_ACCOUNTING_PACKAGE"),
                                                             QStringLiteral("Is in Accounting Package"), 60, false);
    inPackage->OnGetDisplayText = [](TGridColumn*, int, QString& AText) { AText = AccountingPackageText(AText); };
    // Grouping on this column sends group row captions through the handler above as well, which is
    // why AccountingPackageText also accepts a value behind a caption.
    inPackage->SetGroupIndex(0);
    grdDryRunResultsView->AddColumn(QStringLiteral("ADDITIONAL_INFO"), QStringLiteral("Additional Info"), 300);
    grdDryRunResultsView->AddFooterSummary(QStringLiteral("colNET_DIFFERENCE"), QStringLiteral("NET_DIFFERENCE"), skSum,
                                           QStringLiteral("0.00"));
    grdDryRunResultsView->AddFooterSummary(QStringLiteral("colVAT_DIFFERENCE"), QStringLiteral("VAT_DIFFERENCE"), skSum,
                                           QStringLiteral("0.00"));
    grdDryRunResultsView->AddGroupSummary(QStringLiteral("INVOICE_ID"), skCount);
    grdDryRunResultsView->SetFooterVisible(true);
    grdDryRunResultsView->SetDataSource(m_source);
    StatusBar = new QLabel(QStringLiteral("  0 Results"), this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbActions);
    layout->addWidget(grdDryRunResultsView, 1);
    layout->addWidget(StatusBar);

    // The commands run inside ShowingErrors because an exception must not escape from a slot into
    // Qt's event loop.
    connect(actDeleteAll, &QAction::triggered, this, ShowingErrors([this] { actDeleteAllExecute(); }));
    connect(actExport, &QAction::triggered, this, ShowingErrors([this] { actExportExecute(); }));
    connect(actViewInvoice, &QAction::triggered, this, ShowingErrors([this] { actViewInvoiceExecute(); }));
    connect(actViewBooking, &QAction::triggered, this, ShowingErrors([this] { actViewBookingExecute(); }));
    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
}

TfrmDryRunResults::~TfrmDryRunResults()
{
    // The grid is a child widget and is destroyed only after this body, so it must let go of the
    // source before the source is deleted. The query in m_results is freed later still.
    grdDryRunResultsView->SetDataSource(nullptr);
    delete m_source;
}

QString TfrmDryRunResults::AccountingPackageText(const QString& AText)
{
    // The last part after " : " is the value and everything before it is kept. "Is in Accounting
    // Package : -1" splits into "-1" and the caption with its separator, and becomes "Is in
    // Accounting Package : Yes". A plain "0" has no prefix and becomes "No".
    const QString value = AText.section(QStringLiteral(" : "), -1).trimmed();
    const QString prefix = AText.contains(QStringLiteral(" : "))
                               ? AText.section(QStringLiteral(" : "), 0, -2) + QStringLiteral(" : ")
                               : QString();
    if (value == QLatin1String("0"))
        return prefix + QStringLiteral("No");
    if (value == QLatin1String("-1"))
        return prefix + QStringLiteral("Yes");
    // A value other than 0 or -1 is shown as it came, caption included.
    return AText;
}

void TfrmDryRunResults::LoadResults()
{
    // The query object is created on the first load and reused by later ones.
    if (!m_results)
        m_results.reset(QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TfrmDryRunResults.LoadResults")));
    // The source is detached while the query is opened again, so the grid does not follow a
    // dataset that is changing under it. Attaching it afterwards makes the grid read the new
    // records.
    m_source->SetDataSet(nullptr);
    QuorvelDataLayer()->OpenQuery(m_results.get(), {}, true, 0);
    m_source->SetDataSet(m_results.get());
    StatusBar->setText(QStringLiteral("  ") + QString::number(m_results->RecordCount()) + QStringLiteral(" Results. "));
}

void TfrmDryRunResults::actDeleteAllExecute()
{
    // An answer other than Yes, closing the box included, leaves the results alone.
    if (MessageDlg(QStringLiteral("Are you sure you want to delete permanently all Dry Run results?"), mtWarning,
                   {mbYes, mbNo})
        != mrYes)
        return;
    TInvoiceManager::DeleteInvoicePostingVerificationResults();
    LoadResults();
}

void TfrmDryRunResults::actExportExecute()
{
    TQuorvelUIHelper::ExportGridToExcel(grdDryRunResultsView, QStringLiteral("DryRunPostingResults"), true, true);
}

void TfrmDryRunResults::actViewInvoiceExecute()
{
    // m_results is null until the first LoadResults, and an empty result has no current record to
    // read.
    if (!m_results || !m_results->Active() || m_results->IsEmpty())
        return;
    TBillingUIManager::GetInstance()->ShowInvoice(m_results->FieldByName(QStringLiteral("INVOICE_TYPE"))->AsInteger(),
                                                  m_results->FieldByName(QStringLiteral("INVOICE_ID"))->AsString());
}

void TfrmDryRunResults::actViewBookingExecute()
{
    if (!m_results || !m_results->Active() || m_results->IsEmpty())
        return;
    const QString booking = m_results->FieldByName(QStringLiteral("BOOKING_ID"))->AsString();
    // A result without a booking number has no booking to open, so the command does nothing.
    if (!booking.isEmpty())
        TUIManagerRegistry::Require<IInvoiceBookingScreens>()->DisplayBooking(booking);
}
