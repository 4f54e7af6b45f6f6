/*
 * Drives the update and the import of vehicles from CSV files, while the import module does the
 * work. Opening a file has the module load it into its memory table and then rebuilds the grid for
 * that mode; the rebuild also decides which of the two runs is enabled. The module reports back
 * through three callbacks that feed the status label, the progress bar and the validation memo. It
 * is borrowed, not owned, and has to outlive the window, because the destructor still uses it.
 */
#include "Source/vehicleops-screens/fImportVehicles.h"

#include "Common/qmUtils.h"
#include "Source/vehicleops-screens/dVehicleImport.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/ShowingErrors.h"
#include "vcl/Exceptions.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QVBoxLayout>

TfrmImportVehicles::TfrmImportVehicles(TdmVehicleImport* AImport, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_import(AImport), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmImportVehicles"));
    SetCaption(QStringLiteral("Update and Import Vehicles"));
    resize(1100, 650);
    auto action = [this](const char* AName, const QString& ACaption) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    actClose = action("actClose", QStringLiteral("Close"));
    actUpdateMenu = action("actUpdateMenu", QStringLiteral("Update Vehicles"));
    actImportMenu = action("actImportMenu", QStringLiteral("Import Vehicles"));
    actCreatePopulatedUpdateCSV = action("actCreatePopulatedUpdateCSV", QStringLiteral("Create Populated Update CSV"));
    actCreatePopulatedUpdateCSV->setToolTip(QStringLiteral("This will populate the csv with vehicles from the vehicle list"));
    actOpenUpdateCSV = action("actOpenUpdateCSV", QStringLiteral("Open Update CSV"));
    actUpdateVehicles = action("actUpdateVehicles", QStringLiteral("Update Vehicles"));
    actCreateEmptyImportCSV = action("actCreateEmptyImportCSV", QStringLiteral("Create Empty Import CSV"));
    actOpenImportFile = action("actOpenImportFile", QStringLiteral("Open Import File"));
    actImportVehicles = action("actImportVehicles", QStringLiteral("Import Vehicles"));
    auto* updateMenu = new QMenu(this);
    // QMenu does not show its actions' tooltips by default, so the hint on the populated CSV would
    // stay hidden without this.
    updateMenu->setToolTipsVisible(true);
    updateMenu->addActions({actCreatePopulatedUpdateCSV, actOpenUpdateCSV, actUpdateVehicles});
    auto* importMenu = new QMenu(this);
    importMenu->addActions({actCreateEmptyImportCSV, actOpenImportFile, actImportVehicles});
    tbActions = new TToolBar(this);
    tbActions->setObjectName(QStringLiteral("tbActions"));
    tbActions->AddToolButton(actClose);
    tbActions->AddMenuButton(actUpdateMenu, updateMenu);
    tbActions->AddMenuButton(actImportMenu, importMenu);

    grdImport = new TDataGrid(this);
    grdImport->setObjectName(QStringLiteral("grdImport"));
    m_source->SetDataSet(m_import->mtImport());
    grdImport->SetDataSource(m_source.get());
    mmoValidation = new QPlainTextEdit(this);
    mmoValidation->setObjectName(QStringLiteral("mmoValidation"));
    mmoValidation->setReadOnly(true);
    splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(grdImport);
    splitter->addWidget(mmoValidation);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    lblStatus = new QLabel(QStringLiteral("Status"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    auto* status = new QHBoxLayout;
    status->addWidget(lblStatus, 1);
    status->addWidget(pbProgress, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbActions);
    layout->addWidget(splitter, 1);
    layout->addLayout(status);

    // The callbacks capture this window, which is why the destructor clears them. Events are
    // processed here so that the new text is painted while a run still holds the GUI thread.
    m_import->OnStatus = [this](const QString& AText) {
        lblStatus->setText(AText);
        QApplication::processEvents();
    };
    m_import->OnProgress = [this](int APosition, int AMaximum) {
        // The range goes first because QProgressBar ignores a value outside its current range:
        // with an old maximum of 50, position 120 of 200 would be lost if it were set before the
        // range.
        pbProgress->setRange(0, AMaximum);
        pbProgress->setValue(APosition);
        // Long runs keep the window painted.
        QApplication::processEvents();
    };
    m_import->OnMemo = [this](const QString& ALine) { mmoValidation->appendPlainText(ALine); };

    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    connect(actCreatePopulatedUpdateCSV, &QAction::triggered, this, ShowingErrors([this] { CreatePopulatedUpdateCSV(); }));
    connect(actOpenUpdateCSV, &QAction::triggered, this, ShowingErrors([this] { OpenUpdateCSV(); }));
    connect(actUpdateVehicles, &QAction::triggered, this, ShowingErrors([this] { UpdateVehicles(); }));
    connect(actCreateEmptyImportCSV, &QAction::triggered, this, ShowingErrors([this] { CreateEmptyImportCSV(); }));
    connect(actOpenImportFile, &QAction::triggered, this, ShowingErrors([this] { OpenImportFile(); }));
    connect(actImportVehicles, &QAction::triggered, this, ShowingErrors([this] { ImportVehicles(); }));
    RebuildGrid(false);
    // RebuildGrid(false) enables the update when the module already holds rows; this keeps it off
    // until a file has been opened here.
    actUpdateVehicles->setEnabled(false);
}

TfrmImportVehicles::~TfrmImportVehicles()
{
    // The module lives on after the window, and callbacks left in place would then write to
    // deleted widgets.
    m_import->OnStatus = nullptr;
    m_import->OnProgress = nullptr;
    m_import->OnMemo = nullptr;
    m_source->SetDataSet(nullptr);
}

// Callers take an empty result as no choice made and leave the grid, the messages and the loaded
// rows alone.
QString TfrmImportVehicles::AskFile(bool ASave)
{
    TFileDialogRequest request;
    request.Save = ASave;
    if (ASave) {
        request.Filter = QStringLiteral("csv (*.csv)|*.csv");
        request.DefaultExt = QStringLiteral("csv");
    } else {
        request.Filter = QStringLiteral("*.csv|*.csv");
    }
    return PromptForFileName(request);
}

// Import mode shows just the visible fields that RequiredColumns lists; update mode shows all
// visible ones. A run needs its own mode and loaded rows: after an import file with 5 rows Import
// Vehicles is enabled and Update Vehicles is not, and with 0 rows both are disabled.
void TfrmImportVehicles::RebuildGrid(bool AImport)
{
    grdImport->ClearColumns();
    const QStringList required = m_import->RequiredColumns();
    for (TField* f : m_import->mtImport()->Fields())
        if (f->Visible() && (!AImport || required.contains(f->FieldName())))
            grdImport->AddColumn(f->FieldName(), f->FieldName());
    const bool rows = m_import->mtImport()->RecordCount() > 0;
    actUpdateVehicles->setEnabled(!AImport && rows);
    actImportVehicles->setEnabled(AImport && rows);
}

void TfrmImportVehicles::CreatePopulatedUpdateCSV()
{
    const QString file = AskFile(true);
    if (!file.isEmpty())
        m_import->CreatePopulatedCSV(file);
}

void TfrmImportVehicles::OpenUpdateCSV()
{
    const QString file = AskFile(false);
    if (file.isEmpty())
        return;
    // Cleared before the load, so lines the module sends through OnMemo while loading stay
    // visible.
    mmoValidation->clear();
    m_import->LoadCSV(file, false);
    // Has to follow the load, since the columns and the enabled run are taken from the table's
    // fields and record count.
    RebuildGrid(false);
}

void TfrmImportVehicles::UpdateVehicles()
{
    // Old messages go first so that the memo holds the lines of this run. The grid is not rebuilt
    // afterwards, so the enabled state of the actions stays as it was.
    mmoValidation->clear();
    m_import->UpdateVehicles();
}

void TfrmImportVehicles::CreateEmptyImportCSV()
{
    const QString file = AskFile(true);
    if (!file.isEmpty())
        m_import->CreateEmptyImportCSV(file);
}

void TfrmImportVehicles::OpenImportFile()
{
    const QString file = AskFile(false);
    if (file.isEmpty())
        return;
    mmoValidation->clear();
    // The flag here and the one given to RebuildGrid have to agree, or the enabled run would not
    // fit the rows that were loaded.
    m_import->LoadCSV(file, true);
    RebuildGrid(true);
}

void TfrmImportVehicles::ImportVehicles()
{
    mmoValidation->clear();
    m_import->ImportVehicles();
}
