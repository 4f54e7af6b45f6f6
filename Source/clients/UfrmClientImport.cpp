/*
 * Loads a CSV file of clients into the import module's mtClient table, shows the rows without
 * editing, then validates and imports them. The form holds no rows of its own: the grid, the state
 * of the import action and the final count come from that table. OpenClients asks for a path and
 * passes it to LoadClients; Import validates first and goes on only if that succeeds. Both stages
 * report through the same progress bar and memo.
 */
#include "UfrmClientImport.h"

#include "UdmClientImport.h"

#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>

TfrmClientImport::TfrmClientImport(TdmClientImport* AImport, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_import(AImport), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmClientImport"));
    SetCaption(QStringLiteral("Client Import"));
    resize(1000, 600);
    auto action = [this](const char* AName, const QString& ACaption) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    actOpenClients = action("actOpenClients", QStringLiteral("Open Clients"));
    actImportClients = action("actImportClients", QStringLiteral("Import Clients"));
    actCreateEmptyCsv = action("actCreateEmptyCsv", QStringLiteral("Create Empty CSV"));
    actClose = action("actClose", QStringLiteral("Close"));
    tbActions = new TToolBar(this);
    for (QAction* a : {actOpenClients, actImportClients, actCreateEmptyCsv, actClose})
        tbActions->AddToolButton(a);
    grdClients = new TDataGrid(this);
    grdClients->setObjectName(QStringLiteral("grdClients"));
    grdClients->SetEditing(false);
    m_source->SetDataSet(m_import->mtClient());
    grdClients->SetDataSource(m_source.get());
    // Comes after the source is attached, since the columns can only be taken from the table's
    // fields.
    grdClients->CreateAllColumns();
    mmoResults = new QPlainTextEdit(this);
    mmoResults->setObjectName(QStringLiteral("mmoResults"));
    mmoResults->setReadOnly(true);
    lblStep = new QLabel(this);
    pbProgress = new QProgressBar(this);
    connect(actOpenClients, &QAction::triggered, this, &TfrmClientImport::OpenClients);
    connect(actImportClients, &QAction::triggered, this, &TfrmClientImport::Import);
    connect(actCreateEmptyCsv, &QAction::triggered, this, &TfrmClientImport::CreateEmptyCsv);
    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    auto* status = new QHBoxLayout;
    status->addWidget(lblStep, 1);
    status->addWidget(pbProgress, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbActions);
    layout->addWidget(grdClients, 3);
    layout->addWidget(mmoResults, 1);
    layout->addLayout(status);
    // Sets the first state of the import action: disabled for an empty table, enabled if the
    // module already holds rows.
    UpdateActions();
}

TfrmClientImport::~TfrmClientImport()
{
    // Lets go of the module's table before m_source is destroyed. The member goes after this body
    // but before the base class deletes the child grid.
    m_source->SetDataSet(nullptr);
}

void TfrmClientImport::SetStep(const QString& AText)
{
    lblStep->setText(AText);
    // The steps run inside one slot on the GUI thread, so without this the label would not repaint
    // until the whole slot had returned.
    QApplication::processEvents();
}

void TfrmClientImport::UpdateActions()
{
    actImportClients->setEnabled(m_import->mtClient()->RecordCount() > 0);
}

void TfrmClientImport::OpenClients()
{
    TFileDialogRequest request;
    request.Filter = QStringLiteral("*.csv|*.csv");
    const QString fileName = PromptForFileName(request);
    // An empty name means no file was chosen; the rows loaded earlier then stay.
    if (!fileName.isEmpty())
        LoadClients(fileName);
}

void TfrmClientImport::LoadClients(const QString& AFileName)
{
    SetStep(QStringLiteral("Loading Clients"));
    m_import->LoadFromFile(AFileName);
    SetStep(QStringLiteral("Loaded Clients"));
    // The load changes the row count, which decides whether importing is allowed.
    UpdateActions();
}

void TfrmClientImport::Import()
{
    SetStep(QStringLiteral("Validating Clients"));
    // Throwing here keeps ImportClients from seeing any row of a file that failed the check. The
    // step label stays at "Validating Clients".
    if (!m_import->ValidateClients(pbProgress, mmoResults))
        throw Exception(QStringLiteral("The selected file is invalid, please correct errors before import."));
    SetStep(QStringLiteral("Validated Clients"));
    SetStep(QStringLiteral("Importing Clients"));
    m_import->ImportClients(pbProgress, mmoResults);
    SetStep(QStringLiteral("Imported Clients"));
    // Counts the rows in the table, not new clients alone: with 12 rows the message says 12,
    // however many of them were updates.
    ShowMessage(QStringLiteral("Successfully imported / updated %1 client").arg(m_import->mtClient()->RecordCount()));
}

void TfrmClientImport::CreateEmptyCsv()
{
    TFileDialogRequest request;
    request.Save = true;
    request.Filter = QStringLiteral("csv|*.csv");
    request.DefaultExt = QStringLiteral("csv");
    const QString fileName = PromptForFileName(request);
    // The template is written by a static method, so it needs no loaded file and leaves the
    // current rows alone.
    if (!fileName.isEmpty())
        TdmClientImport::WriteTemplate(fileName);
}
