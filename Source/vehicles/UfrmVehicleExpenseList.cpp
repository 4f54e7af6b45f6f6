/*
 * Lists the expense rows of the data module's vehicle in a read-only grid, with buttons to open a
 * job, add one and export the list. The window holds no data: the grid shows the data module's
 * query through m_source, and the job actions go back to the data module. ViewJob first moves that
 * shared query to the focused row, since the row is passed on by position and not as an argument.
 */
#include "UfrmVehicleExpenseList.h"

#include "UdmVehicle.h"

#include "Common/qmUtils.h"
#include "Source/uimanagers/uQuorvelUIHelper.h"
#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmVehicleExpenses::TfrmVehicleExpenses(TdmVehicle* ADataModule, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_dm(ADataModule), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmVehicleExpenses"));
    SetCaption(QStringLiteral("Vehicle Expenses"));
    grdExpenses = new TDataGrid(this);
    grdExpenses->setObjectName(QStringLiteral("grdExpenses"));
    grdExpenses->SetEditing(false);
    Grid = grdExpenses;
    // Each pair is caption first, field second, while AddColumn takes the field first. The two can
    // differ: "Supplier Name" shows the field "Name".
    const std::pair<const char*, const char*> columns[] = {{"Job No", "Job No"},
                                                           {"Reg No", "Registration No"},
                                                           {"Description", "Description"},
                                                           {"Miles", "miles"},
                                                           {"KMs", "KMS"},
                                                           {"Date", "Date"},
                                                           {"Net Price", "Net Price"},
                                                           {"Gross Price", "Gross Price"},
                                                           {"Supplier Name", "Name"},
                                                           {"Job Hours", "work_hours"},
                                                           {"Assigned To", "fullname"}};
    for (const auto& [caption, field] : columns)
        grdExpenses->AddColumn(QString::fromLatin1(field), QString::fromLatin1(caption));
    m_source->SetDataSet(m_dm->qVehExpenses());
    grdExpenses->SetDataSource(m_source.get());
    btnView = new QPushButton(QStringLiteral("View"), this);
    btnView->setObjectName(QStringLiteral("btnView"));
    btnNew = new QPushButton(QStringLiteral("New"), this);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnDone = new QPushButton(QStringLiteral("Done"), this);
    btnDone->setObjectName(QStringLiteral("btnDone"));
    btnExport = new QPushButton(QStringLiteral("&Export to Excel"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnView, btnNew, btnExport})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnDone);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdExpenses, 1);
    layout->addLayout(buttons);
    // Wraps a step so that a std::exception becomes a message and does not escape into Qt's event
    // handling. The wrapper takes no arguments, so it also fits the double click signal, whose
    // record number is dropped; ViewJob asks the grid for the focused row itself.
    auto guarded = [](auto AStep) {
        return [AStep] {
            try {
                AStep();
            } catch (const std::exception& e) {
                ShowMessage(ExceptionMessage(e));
            }
        };
    };
    connect(btnNew, &QPushButton::clicked, this, guarded([this] { NewJob(); }));
    connect(btnView, &QPushButton::clicked, this, guarded([this] { ViewJob(); }));
    connect(grdExpenses, &TDataGrid::RecordDoubleClicked, this, guarded([this] { ViewJob(); }));
    connect(btnExport, &QPushButton::clicked, this, guarded([this] { ExportToExcel(); }));
    connect(btnDone, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    UpdateView();
}

// The source is a member and is destroyed before the grid, a child widget that the base class
// deletes later. Detaching it first keeps the grid from holding a dead source.
TfrmVehicleExpenses::~TfrmVehicleExpenses()
{
    grdExpenses->SetDataSource(nullptr);
}

// The constructor has already set the button state, but the query may have been opened or refilled
// before the window is shown.
void TfrmVehicleExpenses::FormShow()
{
    TfrmBaseFormClass::FormShow();
    UpdateView();
}

void TfrmVehicleExpenses::UpdateView()
{
    // Active is tested first, so a closed query counts as having nothing to view.
    TMWClientQuery* expenses = m_dm->qVehExpenses();
    btnView->setEnabled(expenses->Active() && !expenses->IsEmpty());
}

void TfrmVehicleExpenses::NewJob()
{
    // The first job of a vehicle can turn an empty list into one with a row, so the View button is
    // worked out again afterwards. An exception skips that step and leaves the button as it was.
    m_dm->NewMaintenanceJob();
    UpdateView();
}

void TfrmVehicleExpenses::ViewJob()
{
    // The grid counts records from 0 and the query from 1, so focused record 0 becomes record
    // number 1. A negative value means no focused row, and the query then stays where it is.
    const int focused = grdExpenses->FocusedRecord();
    if (focused >= 0)
        m_dm->qVehExpenses()->SetRecNo(focused + 1);
    m_dm->ViewExpenseJob();
}

// Hands back the helper's result for callers; the button's handler ignores it.
QString TfrmVehicleExpenses::ExportToExcel()
{
    return TQuorvelUIHelper::ExportGridToExcel(grdExpenses, QStringLiteral("vehicleexpenses"), true, true);
}
