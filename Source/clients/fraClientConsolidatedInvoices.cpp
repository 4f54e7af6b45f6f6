/*
 * Lists a client's consolidated invoices and lets the user open one or export its components as
 * CSV. LoadForClient has to run first, as it builds the columns, loads the invoices and connects
 * them to the grid through the data source. Viewing and exporting both work on the dataset's
 * current row and do nothing when there is none. Viewing goes through the registered invoice
 * screens, while the export runs a separate query and writes its result to the chosen file. Errors
 * raised from the buttons or a double click pass through RunShowingErrors.
 */
#include "fraClientConsolidatedInvoices.h"

#include "IClientNeighbours.h"
#include "uShowErrors.h"

#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uConsolidatedInvoice.h"
#include "Source/billing/uInvoiceManager.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

TframeClientConsolidatedInvoices::TframeClientConsolidatedInvoices(QWidget* AParent)
    : QWidget(AParent), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frameClientConsolidatedInvoices"));
    AskFileName = [this] {
        return QFileDialog::getSaveFileName(this, QString(),
                                            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                            QStringLiteral("csv files (*.csv)"));
    };
    grdInvoices = new TDataGrid(this);
    grdInvoices->setObjectName(QStringLiteral("grdInvoices"));
    grdInvoices->SetEditing(false);
    grdInvoices->SetFilterRowVisible(false);
    grdInvoices->SetGroupByBoxVisible(false);
    btnViewInvoice = new QPushButton(QStringLiteral("View Invoice"), this);
    btnViewInvoice->setObjectName(QStringLiteral("btnViewInvoice"));
    // Invoices open in the invoice screens; without them the button stays off.
    btnViewInvoice->setEnabled(TUIManagerRegistry::Find<IClientInvoices>() != nullptr);
    btnExport = new QPushButton(QStringLiteral("Export Component Summary CSV"), this);
    btnExport->setObjectName(QStringLiteral("btnExportComponentSummary"));
    connect(btnViewInvoice, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { ViewInvoice(); }); });
    connect(grdInvoices, &TDataGrid::RecordDoubleClicked, this, [this](int) {
        // A double click on the grid does not go through the button, so the button's state is
        // checked here. Without it, ViewInvoice would require invoice screens that are not
        // registered.
        if (btnViewInvoice->isEnabled())
            RunShowingErrors([this] { ViewInvoice(); });
    });
    connect(btnExport, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { ExportComponentSummary(); }); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnViewInvoice);
    buttons->addWidget(btnExport);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(grdInvoices);
}

// The members are destroyed before the child grid, so the grid is detached first. Otherwise it
// would keep a pointer to a source that no longer exists.
TframeClientConsolidatedInvoices::~TframeClientConsolidatedInvoices()
{
    grdInvoices->SetDataSource(nullptr);
    m_source->SetDataSet(nullptr);
}

void TframeClientConsolidatedInvoices::BuildColumns()
{
    // Clearing first lets LoadForClient run again for another client without adding the same
    // columns twice.
    grdInvoices->ClearColumns();
    const QList<TGridColumn*> columns = {
        grdInvoices->AddColumn(QStringLiteral("InvoiceDate"), QStringLiteral("Invoice Date"), 100),
        grdInvoices->AddColumn(QStringLiteral("InvoiceNo"), QStringLiteral("Invoice No"), 100),
        grdInvoices->AddColumn(QStringLiteral("Site_ID"), QStringLiteral("Site"), 60),
        grdInvoices->AddColumn(QStringLiteral("GrossTotal"), QStringLiteral("Gross Total"), 100),
        grdInvoices->AddColumn(QStringLiteral("INVOICE_ID"), QStringLiteral("Invoice ID"), 100, false),
        grdInvoices->AddColumn(QStringLiteral("Type"), QStringLiteral("Invoice Type"), 60, false)};
    for (TGridColumn* column : columns)
        column->SetFiltering(false);
}

void TframeClientConsolidatedInvoices::LoadForClient(const QString& AClientNo)
{
    BuildColumns();
    // The invoice object is created on the first load and reused afterwards, so later calls only
    // replace its rows.
    if (!m_invoices)
        m_invoices = InvoiceManager()->NewConsolidatedInvoice();
    m_invoices->LoadInvoicesByClient(AClientNo, ConsolidatedInvoiceType, false);
    m_source->SetDataSet(m_invoices->GetDataset());
    grdInvoices->SetDataSource(m_source.get());
}

bool TframeClientConsolidatedInvoices::HasRow() const
{
    // Before the first LoadForClient the source has no dataset, so the null test has to come
    // first.
    TDataSet* rows = m_source->DataSet();
    return rows && rows->Active() && !rows->IsEmpty();
}

void TframeClientConsolidatedInvoices::ViewInvoice()
{
    if (!HasRow())
        return;
    TDataSet* rows = m_source->DataSet();
    TField* type = rows->FieldByName(QStringLiteral("Type"));
    // A null type falls back to 14, the consolidated type; any other number is converted by the
    // invoice manager before it reaches the screens.
    const int invoiceType =
        type->IsNull() ? ConsolidatedInvoiceType : int(TInvoiceManager::IntToInvoiceType(type->AsInteger()));
    TUIManagerRegistry::Require<IClientInvoices>()->ShowInvoice(
        invoiceType, rows->FieldByName(QStringLiteral("INVOICE_ID"))->AsString());
}

void TframeClientConsolidatedInvoices::ExportComponentSummary()
{
    if (!HasRow())
        return;
    // The ID is read before the file dialog opens, so the export belongs to the invoice that was
    // current when the button was pressed.
    const QString invoiceId = m_source->DataSet()->FieldByName(QStringLiteral("INVOICE_ID"))->AsString();
    // A cancelled dialog and an unset AskFileName both give an empty name, which ends the export
    // without a message.
    QString fileName = AskFileName ? AskFileName() : QString();
    if (fileName.isEmpty())
        return;
    // The test ignores case: "june" becomes "june.csv", while "june.CSV" stays as it is.
    if (!fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".csv");
    std::unique_ptr<TMWClientQuery> summary(
        QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("ConsolidatedInvoice.Export")));
    // The query is opened before the file because opening the file truncates it. If the query
    // throws, an existing file with that name keeps its contents.
    QuorvelDataLayer()->OpenQuery(summary.get(), {invoiceId}, true, 0);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Unable to write %1: %2").arg(fileName, file.errorString()));
    // The text encoding comes from the general settings, so the same export can differ in encoding
    // between installations.
    summary->SaveToCSV(file, true,
                       TCsvWriter::EncodingFromName(
                           QuorvelConfigManager()->GeneralSettingsConfigGroup()->GetGeneralCsvExportEncoding()));
    // Closing writes out buffered data before the message tells the user that the file is there.
    file.close();
    ShowMessage(QStringLiteral("File saved in ") + fileName);
}
