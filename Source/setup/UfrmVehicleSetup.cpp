/*
 * Builds a tabbed window over datasets held by the setup data module: a vehicle groups frame, a
 * grid of categories and a grid of maintenance job types. The buttons do not edit in the grid.
 * They put the shared dataset into insert or edit state and hand it to a modal window. That
 * window's result decides what follows: mrOk saves through the data module, anything else undoes
 * the local changes. Job types also have a second dataset with their lines, which has to be opened
 * for the current type before its window is shown or its lines are deleted.
 */
#include "UfrmVehicleSetup.h"

#include "UdmSetup.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/vehicles/UfrmJobView.h"
#include "Source/vehicles/UfrmViewCategory.h"
#include "Source/vehicles/fraVehicleGroups.h"
#include "Source/vehicles/uVehicleGroup.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// True while a row is open for change. The modal windows work on the same dataset and may end the
// edit themselves, so the callers ask this before they cancel.
bool IsEditing(TDataSet* ADataSet)
{
    return ADataSet->State() == dsEdit || ADataSet->State() == dsInsert;
}

} // namespace

// The data is loaded and the data sources are bound before any widget exists, so the frame and the
// grids attach to datasets that are already open.
TfrmVehicleSetup::TfrmVehicleSetup(QWidget* AOwner)
    : TfrmQuorvelForm(AOwner),
      m_setup(std::make_unique<TdmSetup>()),
      m_group(TVehicleGroupManager::GetInstance()->NewVehicleGroup()),
      m_categories(std::make_unique<TDataSource>()),
      m_jobTypes(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmVehicleSetup"));
    SetCaption(QStringLiteral("Vehicle Groups"));
    resize(900, 560);
    TQuorvelDataLayer* data = QuorvelDataLayer();
    m_group->LoadAllVehicleGroups(true);
    data->OpenQuery(m_setup->qCategory(), {}, true, 0);
    data->OpenQuery(m_setup->qMainHdr(), {}, true, 0);
    m_categories->SetDataSet(m_setup->qCategory());
    m_jobTypes->SetDataSet(m_setup->qMainHdr());

    pcSetup = new QTabWidget(this);
    frameVehicleGroups = new TframeVehicleGroups(pcSetup);
    frameVehicleGroups->Init(m_group.get(), nullptr, nullptr);
    pcSetup->addTab(frameVehicleGroups, QStringLiteral("Groups"));

    // Makes one grid page. The grid and button parameters are references to the member pointers,
    // so each call fills the public fields that the connections below rely on; those connections
    // must therefore come after both calls.
    auto page = [this](const QString& ACaption, TDataGrid*& AGrid, TDataSource* ASource,
                       std::initializer_list<std::pair<const char*, const char*>> AColumns, QPushButton*& ANew,
                       QPushButton*& AView, QPushButton*& ADelete) {
        auto* widget = new QWidget(pcSetup);
        AGrid = new TDataGrid(widget);
        // The grid is for display and choosing a row; changes go through the modal windows, whose
        // result triggers the save or the undo.
        AGrid->SetEditing(false);
        for (const auto& [field, caption] : AColumns)
            AGrid->AddColumn(QString::fromLatin1(field), QString::fromLatin1(caption));
        AGrid->SetDataSource(ASource);
        ANew = new QPushButton(QStringLiteral("New"), widget);
        AView = new QPushButton(QStringLiteral("View"), widget);
        ADelete = new QPushButton(QStringLiteral("Delete"), widget);
        auto* buttons = new QHBoxLayout;
        for (QPushButton* b : {ANew, AView, ADelete})
            buttons->addWidget(b);
        buttons->addStretch();
        auto* layout = new QVBoxLayout(widget);
        layout->addLayout(buttons);
        layout->addWidget(AGrid, 1);
        pcSetup->addTab(widget, ACaption);
    };
    page(QStringLiteral("Categories"), grdCategories, m_categories.get(),
         {{"CATEGORY", "Description"}, {"CATEGORY_TYPE", "Type"}, {"min_daily_revenue", "Min Daily Revenue"}},
         btnNewCategory, btnViewCategory, btnDeleteCategory);
    page(QStringLiteral("Maintenance Jobs"), grdJobTypes, m_jobTypes.get(),
         {{"Description", "Description"}, {"VATable", "Charge VAT"}}, btnNewJobType, btnViewJobType, btnDeleteJobType);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcSetup);

    // Turns a member function into a slot and drops its int result, if it has one. Qt does not
    // support exceptions leaving a slot, so a failed load or save ends here as a message and the
    // window stays usable.
    auto guarded = [this](auto AStep) {
        return [this, AStep] {
            try {
                (this->*AStep)();
            } catch (const std::exception& e) {
                ShowMessage(ExceptionMessage(e));
            }
        };
    };
    connect(btnNewCategory, &QPushButton::clicked, this, guarded(&TfrmVehicleSetup::NewCategory));
    connect(btnViewCategory, &QPushButton::clicked, this, guarded(&TfrmVehicleSetup::ViewCategory));
    connect(grdCategories, &TDataGrid::RecordDoubleClicked, this, guarded(&TfrmVehicleSetup::ViewCategory));
    connect(btnDeleteCategory, &QPushButton::clicked, this, guarded(&TfrmVehicleSetup::DeleteCategory));
    connect(btnNewJobType, &QPushButton::clicked, this, guarded(&TfrmVehicleSetup::NewJobType));
    connect(btnViewJobType, &QPushButton::clicked, this, guarded(&TfrmVehicleSetup::ViewJobType));
    connect(grdJobTypes, &TDataGrid::RecordDoubleClicked, this, guarded(&TfrmVehicleSetup::ViewJobType));
    connect(btnDeleteJobType, &QPushButton::clicked, this, guarded(&TfrmVehicleSetup::DeleteJobType));
}

TfrmVehicleSetup::~TfrmVehicleSetup()
{
    // The child widgets are destroyed by the QWidget base, after this class's own members are
    // gone. Detaching the grids and the frame here keeps them from reaching data sources, datasets
    // or a group that no longer exist.
    grdCategories->SetDataSource(nullptr);
    grdJobTypes->SetDataSource(nullptr);
    frameVehicleGroups->Init(nullptr, nullptr, nullptr);
}

void TfrmVehicleSetup::Execute()
{
    TfrmVehicleSetup form;
    form.ShowModal();
}

// Expects the current row to be in insert or edit state already. Without mrOk, Cancel removes an
// appended row or restores an edited one, and nothing is saved. An exception from the save passes
// through to the caller, which for a button click is the guarded slot.
int TfrmVehicleSetup::EditCategory()
{
    TMWClientQuery* categories = m_setup->qCategory();
    TfrmViewCategory form(categories, nullptr, nullptr, this);
    const int result = form.ShowModal();
    if (result != mrOk) {
        if (IsEditing(categories))
            categories->Cancel();
        return result;
    }
    m_setup->SaveCategories();
    return result;
}

int TfrmVehicleSetup::NewCategory()
{
    TMWClientQuery* categories = m_setup->qCategory();
    categories->Append();
    // The key is set before the window opens, so the row already has its identity when OK saves
    // it.
    QString key;
    TQuorvelBusinessObject::GeneratePkey(key);
    categories->FieldByName(QStringLiteral("VEH_CATEGORY_PKEY"))->SetAsString(key);
    return EditCategory();
}

int TfrmVehicleSetup::ViewCategory()
{
    TMWClientQuery* categories = m_setup->qCategory();
    // With no row to edit, the answer is the same as for a cancelled window, and no window is
    // shown.
    if (categories->IsEmpty())
        return mrCancel;
    categories->Edit();
    return EditCategory();
}

void TfrmVehicleSetup::DeleteCategory()
{
    TMWClientQuery* categories = m_setup->qCategory();
    // The empty test comes first, so the question is not asked when there is nothing to delete.
    if (categories->IsEmpty()
        || MessageDlg(QStringLiteral("Do you wish to delete this category?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    categories->Delete();
    m_setup->SaveCategories();
}

// Expects the header in edit state and its lines open. On mrOk both are saved by one call.
// Otherwise Cancel alone is not enough: it ends the pending header edit but does not take back
// rows already posted, so the header dataset is closed and queried again.
int TfrmVehicleSetup::EditJobType()
{
    TMWClientQuery* types = m_setup->qMainHdr();
    TfrmJobView form(types, m_setup->qMainDets(), this);
    const int result = form.ShowModal();
    if (result == mrOk) {
        m_setup->SaveJobTypes();
        return result;
    }
    // Edits of the header and its lines are dropped: both come back as stored.
    if (IsEditing(types))
        types->Cancel();
    // Read after the Cancel and before the Close, while the row is still there. It puts the cursor
    // back on the same type after the reload; a new type that was not saved is not among the
    // reloaded rows.
    const QString current =
        types->IsEmpty() ? QString() : types->FieldByName(QStringLiteral("Job Type No"))->AsString();
    types->Close();
    QuorvelDataLayer()->OpenQuery(types, {}, true, 0);
    if (!current.isEmpty())
        types->Locate(QStringLiteral("Job Type No"), current);
    // The lines belong to the type just left; both ways into this window open them again for their
    // own type.
    m_setup->qMainDets()->Close();
    return result;
}

// The header is posted with its key first, then the lines are opened under that key, and Edit puts
// the header back into the state in which ViewJobType also hands it over. Dropping the window
// therefore has to remove a posted row, which the reload in EditJobType does.
int TfrmVehicleSetup::NewJobType()
{
    TMWClientQuery* types = m_setup->qMainHdr();
    types->Append();
    const QString key = m_setup->GetNextID();
    types->FieldByName(QStringLiteral("Job Type No"))->SetAsString(key);
    types->FieldByName(QStringLiteral("VATable"))->SetAsInteger(0);
    types->Post();
    m_setup->OpenJobLines(key);
    types->Edit();
    return EditJobType();
}

int TfrmVehicleSetup::ViewJobType()
{
    TMWClientQuery* types = m_setup->qMainHdr();
    if (types->IsEmpty())
        return mrCancel;
    m_setup->OpenJobLines(types->FieldByName(QStringLiteral("Job Type No"))->AsString());
    types->Edit();
    return EditJobType();
}

void TfrmVehicleSetup::DeleteJobType()
{
    TMWClientQuery* types = m_setup->qMainHdr();
    if (types->IsEmpty()
        || MessageDlg(QStringLiteral("Do you wish to delete this job type?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    // The type's lines go with it, in the same transaction.
    m_setup->OpenJobLines(types->FieldByName(QStringLiteral("Job Type No"))->AsString());
    // Each Delete shrinks the dataset, so the loop ends when no line is left; three lines take
    // three passes. The lines were opened while the header row was still current, since its key is
    // needed to find them.
    TMWClientQuery* lines = m_setup->qMainDets();
    while (!lines->IsEmpty())
        lines->Delete();
    types->Delete();
    m_setup->SaveJobTypes();
}
