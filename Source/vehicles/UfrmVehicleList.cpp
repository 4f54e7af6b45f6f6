/*
 * Shows the data module's vehicle list in a multi-select grid and runs the toolbar's actions on
 * it. Grid and actions share one query: the selection supplies record numbers, which are turned
 * into registrations for batch work or into the query's current record for opening a vehicle. A
 * new search goes through Find, which then brings the status text, selection and action states
 * back in line with the rows. In select mode a double click ends the window with OK where it would
 * otherwise open the vehicle.
 */
#include "UfrmVehicleList.h"

#include "IVehicleNeighbours.h"
#include "UdmVehicle.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelApplication.h"
#include "Source/uimanagers/uQuorvelUIHelper.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/DataGridParts.h"
#include "ui/Dialogs.h"
#include "vcl/Graphics.h"
#include "vcl/StrUtils.h"

#include <QAction>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A TColor keeps red in the lowest byte, then green, then blue, so this is red 217, green 234,
// blue 247, or 0xF7EAD9 as one number.
constexpr TColor ListBackground = 217 | (234 << 8) | (247 << 16);

// Runs a step of the list; its error reaches the user and the list stays open.
template <class F>
void Guarded(F AStep)
{
    // Qt does not support exceptions leaving a slot, so the handlers wrap steps that can throw.
    // Anything not derived from std::exception still passes through.
    try {
        AStep();
    } catch (const std::exception& e) {
        ShowMessage(ExceptionMessage(e));
    }
}

} // namespace

TfrmVehicleList::TfrmVehicleList(TdmVehicle* ADataModule, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_dm(ADataModule), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmVehicleList"));
    SetCaption(QStringLiteral("Vehicle List"));
    setWindowState(windowState() | Qt::WindowMaximized);
    grdVehicles = new TDataGrid(this);
    grdVehicles->setObjectName(QStringLiteral("grdVehicles"));
    grdVehicles->SetEditing(false);
    grdVehicles->SetMultiSelect(true);
    Grid = grdVehicles;
    // Each pair is caption first, field second. The field must be spelled as the query spells it,
    // so "Warrenty Expiry" stays as it is although its caption reads "Warranty Expiry".
    const std::pair<const char*, const char*> columns[] = {
        {"Site", "Current Site"},
        {"Base Site", "Base Site"},
        {"Site Name", "Site Name"},
        {"Reg No", "Registration No"},
        {"Current Reg No", "CURRENT_REG_NO"},
        {"Status", "Status"},
        {"Group", "Group"},
        {"Make", "Make"},
        {"Model", "Model"},
        {"FleetID", "FleetID"},
        {"Fuel Type", "Fuel Type"},
        {"Transmission", "Transmission"},
        {"Entry Date", "Entry Date"},
        {"Exit Date", "Exit Date"},
        {"Actual Exit Date", "Actual Exit Date"},
        {"CO2 DVLA", "CO2_EMISSIONS"},
        {"CO2 Manufacturer", "co2_manufacturer"},
        {"P11D", "P11D"},
        {"Service Due Distance", "SERVICE_DUE_IN_MILES"},
        {"Distance to Date", "Miles to Date"},
        {"Last Mileage Check", "last_mileage_check"},
        {"Next Service Date", "Next Service Date"},
        {"Next Service Distance", "Next Service Miles"},
        {"Road Tax Expiry", "Road Tax Expiry"},
        {"MOT Due", "MOT Due"},
        {"Tacho Inspection Date", "Tacho Inspection Date"},
        {"Next Inspection Date", "next_inspection_date"},
        {"Chassis No", "Chassis No"},
        {"RPC Expiry", "RPC_EXPIRY"},
        {"Tail-Lift Expiry", "TAIL_LIFT_EXPIRY"},
        {"Warranty Expiry", "Warrenty Expiry"},
        {"Colour", "Colour"},
        {"Proposed Exit Distance", "Exit Mileage"},
        {"LOLER Expiry Date", "LOLER_EXPIRY_DATE"},
        {"Weight Test Date", "WEIGHT_TEST_DATE"},
        {"Fridge Inspection Date", "FRIDGE_INSPECTION_DATE"},
        {"Registration Date", "Registration Date"},
        {"Distance In KMs", "DISTANCE_IN_KMS"},
        {"Recovery Expiry", "RECOVERY_EXPIRY"},
        {"Stripped Reg No", "stripped_reg_no"},
        {"Stripped Current Reg No", "stripped_current_reg_no"},
    };
    for (const auto& [caption, field] : columns) {
        TGridColumn* column = grdVehicles->AddColumn(QString::fromLatin1(field), QString::fromLatin1(caption));
        // The QByteArray makes this a comparison of text; two plain char pointers would be
        // compared by address.
        if (QByteArray(field) == "DISTANCE_IN_KMS")
            column->SetKind(gckCheckBox);
    }
    // A site is a short code: its columns fit their captions, not the size of the code's column.
    const QFontMetrics captions(grdVehicles->View()->horizontalHeader()->font());
    for (const char* field : {"Current Site", "Base Site"}) {
        TGridColumn* column = grdVehicles->ColumnForField(QString::fromLatin1(field));
        // The wider of the caption and four capital Ws counts, plus the cell padding on both sides
        // and 16 pixels. With a caption of 70 pixels and the Ws at 48, the column gets 70 + 16
        // plus the padding.
        column->SetWidth(
            std::max(captions.horizontalAdvance(column->Caption()), captions.horizontalAdvance(QStringLiteral("WWWW")))
            + 2 * kGridCellPadding + 16);
    }
    m_source->SetDataSet(m_dm->qVehicleList());
    grdVehicles->SetDataSource(m_source.get());
    // Only the Status cells are coloured; every other cell keeps the list's background.
    grdVehicles->OnGetCellStyle = [](const TGridCellInfo& ACell, TColor& ABackground, TColor&, QFont&) {
        // The background is set before the early return, so cells without a column and cells of
        // other columns get it too. A status matching neither case below keeps it as well.
        ABackground = ListBackground;
        if (!ACell.Column || ACell.Column->FieldName() != QLatin1String("Status"))
            return;
        // Trimming and upper-casing let " On Hire " match "ON HIRE" and turn aqua.
        const QString status = ACell.Text.trimmed().toUpper();
        if (status == QLatin1String("ON HIRE"))
            ABackground = clAqua;
        else if (status == QLatin1String("READY"))
            ABackground = clYellow;
    };

    // The window is the parent of each action and deletes it, so the action pointers need no
    // cleanup. The object name is the key by which an action can be found from outside.
    auto action = [this](const char* ACaption, const char* AName) {
        auto* a = new QAction(QString::fromLatin1(ACaption), this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    acNewVehicle = action("&New Vehicle", "acNewVehicle");
    acViewVehicle = action("&View Vehicle", "acViewVehicle");
    acBatchProcess = action("&Batch Process", "acBatchProcess");
    acExportToExcel = action("&Export To Excel", "acExportToExcel");
    acVehicleReport = action("&Vehicle Report", "acVehicleReport");
    acPrintGrid = action("&Print Grid", "acPrintGrid");
    acFind = action("&Find", "acFind");
    acClose = action("&Close", "acClose");
    acSelectAll = action("&Select All", "acSelectAll");
    acUnselectAll = action("&Unselect All", "acUnselectAll");
    acUpdateVehicles = action("Update Vehicles", "acUpdateVehicles");
    acCreateMobileJob = action("Create Mobile Job", "acCreateMobileJob");
    acPreRentalInspection = action("PreRental Inspection", "acPreRentalInspection");

    auto* bar = new TToolBar(this);
    bar->setObjectName(QStringLiteral("tbVehicleList"));
    bar->SetShowCaptions(true);
    // The menu hangs on the batch button, next to the button's own action: the button can start
    // the batch step, while the menu holds Select All and Deselect All, which are filled in
    // further down.
    auto* batchMenu = new QMenu(this);
    batchMenu->setObjectName(QStringLiteral("pmBatchProcess"));
    for (QAction* a : {acNewVehicle, acViewVehicle, acFind})
        bar->AddToolButton(a);
    btnBatchProcess = bar->AddMenuButton(acBatchProcess, batchMenu);
    for (QAction* a : {acExportToExcel, acVehicleReport, acPrintGrid, acSelectAll, acUnselectAll, acUpdateVehicles,
                       acCreateMobileJob, acPreRentalInspection, acClose})
        bar->AddToolButton(a);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(grdVehicles, 1);
    layout->addWidget(lblStatus);

    acVehicleReport->setEnabled(TdmVehicle::CanPrintVehicleList());
    // Looked up once, here: an import service registered after the window is built does not enable
    // the action.
    acUpdateVehicles->setEnabled(TUIManagerRegistry::Find<IVehicleImport>() != nullptr);
    // Stays off until FormShow has asked whether the current site may use mobile jobs.
    acCreateMobileJob->setEnabled(false);

    connect(acNewVehicle, &QAction::triggered, this, [this] { Guarded([this] { m_dm->NewVehicle(true); }); });
    connect(acViewVehicle, &QAction::triggered, this, [this] { Guarded([this] { ViewVehicle(); }); });
    connect(acBatchProcess, &QAction::triggered, this, [this] { Guarded([this] { BatchProcess(); }); });
    connect(acExportToExcel, &QAction::triggered, this, [this] { Guarded([this] { ExportToExcel(); }); });
    connect(acVehicleReport, &QAction::triggered, this, [this] { Guarded([this] { m_dm->PrintVehicleList(); }); });
    // The grid exports to a file, so the print goes through a temporary HTML page that is read
    // back into a text document. The locals are enough because exec blocks until the preview
    // closes: the document outlives each repaint that refers to it. The file object is declared
    // after the folder and so closes before the folder is removed.
    connect(acPrintGrid, &QAction::triggered, this, [this] {
        QPrintPreviewDialog preview(this);
        preview.setWindowTitle(Caption());
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("VehicleList.html"));
        grdVehicles->ExportToHtml(file);
        QFile html(file);
        html.open(QIODevice::ReadOnly);
        QTextDocument document;
        document.setHtml(QString::fromUtf8(html.readAll()));
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                [&document](QPrinter* APrinter) { document.print(APrinter); });
        preview.exec();
    });
    connect(acFind, &QAction::triggered, this, [this] { Guarded([this] { Find(); }); });
    connect(acClose, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    connect(acSelectAll, &QAction::triggered, this, [this] { SelectAll(); });
    connect(acUnselectAll, &QAction::triggered, this, [this] { grdVehicles->ClearSelection(); });
    connect(acUpdateVehicles, &QAction::triggered, this, [this] {
        // The update receives the list's search condition and not the selected rows, so the
        // selection has no effect on it.
        Guarded([this] { TUIManagerRegistry::Require<IVehicleImport>()->ShowVehicleUpdate(m_dm->ListWhere()); });
    });
    connect(acCreateMobileJob, &QAction::triggered, this, [this] {
        // One guard surrounds the whole loop, so the first vehicle that fails ends it and later
        // ones get no job. PreRentalInspection guards each vehicle separately instead.
        Guarded([this] {
            IVehicleMobileJobs* jobs = TUIManagerRegistry::Require<IVehicleMobileJobs>();
            TField* registration = m_dm->qVehicleList()->FieldByName(QStringLiteral("Registration No"));
            for (int record : grdVehicles->SelectedRecords())
                jobs->CreateMobileJob(m_dm->qVehicleList()->RowValue(record, registration).toString(), m_dm->Clock());
        });
    });
    // Not wrapped as a whole, since PreRentalInspection puts the guard around each vehicle's
    // check.
    connect(acPreRentalInspection, &QAction::triggered, this, [this] { PreRentalInspection(); });
    auto* selectAll = batchMenu->addAction(QStringLiteral("Select All"));
    connect(selectAll, &QAction::triggered, this, [this] { SelectAll(); });
    auto* deselectAll = batchMenu->addAction(QStringLiteral("Deselect All"));
    connect(deselectAll, &QAction::triggered, this, [this] { grdVehicles->ClearSelection(); });
    // Covers selection changes made with the mouse or keyboard; the methods below that change the
    // selection also call UpdateActions themselves, which is harmless because it just recomputes
    // the state.
    connect(grdVehicles, &TDataGrid::SelectionChanged, this, [this] { UpdateActions(); });
    // Select mode is read at the time of the click, so SetSelectMode may be called after the
    // window is built. The record argument is unused because ViewVehicle reads the focused row.
    connect(grdVehicles, &TDataGrid::RecordDoubleClicked, this, [this](int) {
        if (m_selectMode)
            SetModalResult(mrOk);
        else
            Guarded([this] { ViewVehicle(); });
    });
    // Has to follow the toolbar setup, because SetSelectMode uses btnBatchProcess and acClose.
    SetSelectMode(false);
    UpdateActions();
}

// The grid is a child widget and is deleted after m_source, so it must let go of the source first.
TfrmVehicleList::~TfrmVehicleList()
{
    grdVehicles->SetDataSource(nullptr);
}

void TfrmVehicleList::SetSelectMode(bool AValue)
{
    m_selectMode = AValue;
    acBatchProcess->setVisible(!AValue);
    // The menu button is a control of its own on the bar, so hiding the action is not enough. If
    // the button's parent is not a TToolBar the cast gives null and this part is skipped.
    if (auto* bar = qobject_cast<TToolBar*>(btnBatchProcess->parentWidget()))
        bar->SetControlVisible(btnBatchProcess, !AValue);
    // In an action's text "&&" shows one ampersand and a single "&" marks the shortcut letter, so
    // the caption reads "Select & Close".
    acClose->setText(AValue ? QStringLiteral("Select && &Close") : QStringLiteral("&Close"));
}

void TfrmVehicleList::FormShow()
{
    TfrmBaseFormClass::FormShow();
    // The layout is loaded before the column below is made visible, so a stored layout that hides
    // the current registration does not win.
    LoadDefaultGridLayout();
    UpdateStatusBar();
    if (TGridColumn* column = grdVehicles->ColumnForField(QStringLiteral("CURRENT_REG_NO")))
        column->SetVisible(true);
    IVehicleMobileJobs* jobs = TUIManagerRegistry::Find<IVehicleMobileJobs>();
    // Without a registered mobile service, jobs is null and the test stops before the site is
    // asked.
    acCreateMobileJob->setEnabled(jobs && jobs->IsSiteMobileEnabled(QuorvelApplication()->GetCurrentSiteID()));
    SelectFocusedRow();
}

// The limit is the query's own ARecordCount parameter. With a limit of 500, 500 rows give the "Max
// records" text and 499 give "499 records returned."; a search that matches exactly 500 vehicles
// cannot be told from one that was cut off. A missing or null parameter means no limit, and a
// closed list counts as 0 rows.
QString TfrmVehicleList::StatusText() const
{
    TMWClientQuery* list = m_dm->qVehicleList();
    const int count = list->Active() ? list->RecordCount() : 0;
    const TMWParam* param = list->FindParam(QStringLiteral("ARecordCount"));
    const QVariant limit = param ? param->Value : QVariant();
    if (limit.isValid() && !limit.isNull() && count == limit.toInt())
        return QStringLiteral("Max records (%1) reached - refine Search Criteria.").arg(count);
    return QString::number(count) + QStringLiteral(" records returned.");
}

void TfrmVehicleList::UpdateStatusBar()
{
    lblStatus->setText(StatusText());
}

void TfrmVehicleList::UpdateActions()
{
    // No selection and a selection of two or more both switch the two actions off.
    const bool one = grdVehicles->SelectedRecords().size() == 1;
    acNewVehicle->setEnabled(one);
    acViewVehicle->setEnabled(one);
}

void TfrmVehicleList::SelectFocusedRow()
{
    // The grid focuses a row without selecting it; the list would open with its actions dead.
    TMWClientQuery* list = m_dm->qVehicleList();
    // An existing selection is left alone, so calling this again never replaces what the user
    // picked.
    if (!list->Active() || list->RecordCount() == 0 || !grdVehicles->SelectedRecords().isEmpty())
        return;
    const int focused = grdVehicles->FocusedRecord();
    // A negative focus means no focused row, and record 0, the first, is taken. Focus and
    // selection are then set to the same record, because ViewVehicle prefers the focused row over
    // the selected one.
    const int record = focused >= 0 ? focused : 0;
    grdVehicles->SetFocusedRecord(record);
    grdVehicles->SelectRecords({record});
    UpdateActions();
}

void TfrmVehicleList::SelectAll()
{
    grdVehicles->SelectAll();
    UpdateActions();
}

// Two selected rows AB1 and CD2 give 'AB1', 'CD2'. QuotedStr doubles a quote inside a value, so it
// cannot end the string early. With nothing selected the result is empty, which BatchProcess rules
// out before calling.
QString TfrmVehicleList::SelectedRegistrations()
{
    TMWClientQuery* list = m_dm->qVehicleList();
    TField* registration = list->FieldByName(QStringLiteral("Registration No"));
    QStringList quoted;
    for (int record : grdVehicles->SelectedRecords())
        quoted.append(QuotedStr(list->RowValue(record, registration).toString()));
    return quoted.join(QStringLiteral(", "));
}

void TfrmVehicleList::BatchProcess()
{
    // The batch action is not switched off for an empty selection, so the check is made here and
    // the user is told why nothing happens.
    if (grdVehicles->SelectedRecords().isEmpty()) {
        MessageDlg(QStringLiteral("At least one vehicle must be selected to perform a batch operation"), mtError,
                   {mbOK});
        return;
    }
    m_dm->ShowBatchProcess(SelectedRegistrations());
}

void TfrmVehicleList::ViewVehicle()
{
    // A double click arrives here without passing the action's enabled state, so the selection is
    // checked again.
    const QList<int> selected = grdVehicles->SelectedRecords();
    if (selected.isEmpty())
        return;
    const int focused = grdVehicles->FocusedRecord();
    // ViewListedVehicle takes no argument and works from the query's current record, so that is
    // moved first. Grid records start at 0 and record numbers at 1: focused record 4 becomes 5.
    // Without a focused row the first selected one is used.
    m_dm->qVehicleList()->SetRecNo((focused >= 0 ? focused : selected.first()) + 1);
    m_dm->ViewListedVehicle();
}

void TfrmVehicleList::Find()
{
    // The search can replace the rows, so the count, the selection and the actions are refreshed
    // in that order; the selection must exist before the actions are judged. If the search throws,
    // the steps after it are skipped and the caller's guard shows the error.
    m_dm->FindVehicles();
    UpdateStatusBar();
    SelectFocusedRow();
    UpdateActions();
}

void TfrmVehicleList::ExportToExcel()
{
    TQuorvelUIHelper::ExportGridToExcel(grdVehicles, QStringLiteral("vehicleList"), true, true);
}

void TfrmVehicleList::PreRentalInspection()
{
    TMWClientQuery* list = m_dm->qVehicleList();
    TField* registration = list->FieldByName(QStringLiteral("Registration No"));
    // The registrations are gathered before the first check runs, so a check that changes the list
    // or the selection cannot shift the rows still to be read. An empty selection leaves the list
    // empty and nothing is checked.
    QStringList registrations;
    for (int record : grdVehicles->SelectedRecords())
        registrations.append(list->RowValue(record, registration).toString());
    // A failing vehicle is reported and the next one is checked.
    for (const QString& reg : registrations)
        Guarded([&] { m_dm->DoPreRentalCheck(reg, true, true, false, QString(), QString(), QString(), false, false); });
}
