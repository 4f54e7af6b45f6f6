/*
 * Shows the vehicle groups of a host's group object in a read-only grid and runs the commands that
 * act on the current one. Init supplies that object; until then the view, copy, save and new
 * commands do nothing. Grid, group object and edit window share one dataset, so the row selected
 * in the grid is the row a command works on, and code that walks the rows has to put the cursor
 * back. Validate decides from the KTN status and the set-up mode whether the publishing rule
 * applies and leaves the scan to CheckKTNPublishing.
 */
#include "fraVehicleGroups.h"

#include "IVehicleCatalogue.h"
#include "UfrmViewGroup.h"
#include "uVehicleGroup.h"

#include "Common/qmUtils.h"
#include "Common/uKTNSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "ui/DataGrid.h"
#include "Source/uimanagers/uQuorvelUIHelper.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

TframeVehicleGroups::TframeVehicleGroups(QWidget* AParent) : QFrame(AParent), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frameVehicleGroups"));
    grdGroups = new TDataGrid(this);
    grdGroups->setObjectName(QStringLiteral("grdGroups"));
    grdGroups->SetEditing(false);
    // The first text of a pair must match a field name of the dataset; the second is just the
    // heading and can be changed freely.
    const std::pair<const char*, const char*> columns[] = {
        {"Group", "GroupName"},
        {"Minimum Age", "Hire Company's Insurance Min Age"},
        {"COI_MIN_AGE", "Client's Own Insurance  Min Age"},
        {"GROUP_INDEX", "Index"},
        {"Av Mileage per Day", "Av Miles Per Day"},
        {"Av Mileage per Week", "Av Miles Per Week"},
        {"Av Mileage per Weekend", "AV Miles Per Weekend"},
        {"Deposit", "Deposit Required"},
        {"Default_Tar_Rate", "Default Tariff Rate"},
        {"DESCRIPTION", "Description"},
        {"USE_WEB_BOOKING_QUOTE", "Web Booking Quote"},
        {"GROUP_STATUS", "Archived"},
        {"ACRISS_GROUP_PKEY", "KTN Group Code"},
        {"PUBLISH_TO_KTN", "Publish To KTN"},
    };
    for (const auto& [field, caption] : columns)
        grdGroups->AddColumn(QString::fromLatin1(field), QString::fromLatin1(caption));
    btnNew = new QPushButton(QStringLiteral("New"), this);
    btnView = new QPushButton(QStringLiteral("View"), this);
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnCopy = new QPushButton(QStringLiteral("Copy"), this);
    btnExport = new QPushButton(QStringLiteral("Export To Excel"), this);
    btnGroupQuestions = new QPushButton(QStringLiteral("Group Questions"), this);
    btnGroupQuestions->setObjectName(QStringLiteral("btnGroupQuestions"));
    // Offered once the insurance screens provide the editor.
    btnGroupQuestions->setVisible(TUIManagerRegistry::Find<IGroupInsuranceQuestions>() != nullptr);
    chkKTNSetup = new QCheckBox(QStringLiteral("KTN Setup"), this);
    // The box is an indicator: it is disabled for the user and follows SetKTNSetupMode.
    chkKTNSetup->setEnabled(false);
    TKTNSettingsConfigGroup* ktn = QuorvelConfigManager()->KTNSettingsConfigGroup();
    // Without a KTN settings group the feature counts as switched off and the box stays hidden.
    chkKTNSetup->setVisible(ktn && ktn->GetKTNEnabled());

    auto* buttons = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnNew, btnView, btnSave, btnCopy, btnExport, btnGroupQuestions, chkKTNSetup})
        buttons->addWidget(w);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(grdGroups, 1);

    // An exception must not leave a Qt slot, so the handlers that can meet a failing save, editor
    // or export show its text instead.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        try {
            Save();
        } catch (const std::exception& e) {
            ShowMessage(ExceptionMessage(e));
        }
    });
    connect(btnCopy, &QPushButton::clicked, this, [this] {
        if (!m_group || m_group->IsEmpty())
            return;
        if (MessageDlg(QStringLiteral("Do you wish to copy group \"%1\"?").arg(m_group->GetGroup()), mtConfirmation,
                       mbYesNo)
            == mrYes) {
            // The copy becomes the current record, so the window opened next edits the copy and
            // not the group it was made from.
            m_group->DuplicateRecord();
            ShowGroup();
        }
    });
    connect(btnGroupQuestions, &QPushButton::clicked, this, [this] {
        if (!m_group || m_group->IsEmpty())
            return;
        try {
            TUIManagerRegistry::Require<IGroupInsuranceQuestions>()->ShowGroupQuestions(
                m_group->GetFieldAsString(QStringLiteral("GROUP_PKEY")));
        } catch (const std::exception& e) {
            ShowMessage(ExceptionMessage(e));
        }
    });
    connect(btnNew, &QPushButton::clicked, this, [this] { NewGroup(); });
    connect(btnView, &QPushButton::clicked, this, [this] { ShowGroup(); });
    // The row number can be ignored because ShowGroup works on the dataset's current record.
    connect(grdGroups, &TDataGrid::RecordDoubleClicked, this, [this](int) { ShowGroup(); });
    connect(btnExport, &QPushButton::clicked, this, [this] {
        try {
            TQuorvelUIHelper::ExportGridToExcel(grdGroups, QStringLiteral("GroupList"), true, true);
        } catch (const std::exception& e) {
            ShowMessage(ExceptionMessage(e));
        }
    });
}

TframeVehicleGroups::~TframeVehicleGroups()
{
    // m_source is destroyed as a member before the base class deletes the child widgets, so the
    // grid has to let go of it here or it would hold a dangling pointer.
    grdGroups->SetDataSource(nullptr);
}

// May be called again to bind another group object or to rebind after a reload. A null group
// leaves the grid bound to a source without a dataset.
void TframeVehicleGroups::Init(TVehicleGroup* AGroup, TFrogList* AExteriorFrogs, TFrogList* AInteriorFrogs)
{
    m_group = AGroup;
    m_exteriorFrogs = AExteriorFrogs;
    m_interiorFrogs = AInteriorFrogs;
    m_source->SetDataSet(AGroup ? AGroup->GetDataset() : nullptr);
    grdGroups->SetDataSource(m_source.get());
}

void TframeVehicleGroups::SetKTNSetupMode(bool AValue)
{
    m_ktnSetup = AValue;
    chkKTNSetup->setChecked(AValue);
}

void TframeVehicleGroups::Validate(TValidationResult& AResult)
{
    // The result is reset first, so the early return below reports success.
    AResult = TValidationResult();
    TKTNSettingsConfigGroup* ktn = QuorvelConfigManager()->KTNSettingsConfigGroup();
    const int status = ktn ? ktn->GetKTNStatus() : 0;
    // Outside set-up mode status 2 or 7 passes unchecked while 3 to 6 are checked. A missing
    // settings group gives status 0 and passes too; set-up mode checks whatever the status.
    if (!m_ktnSetup && (status < 3 || status > 6))
        return;
    CheckKTNPublishing(AResult);
}

void TframeVehicleGroups::Save()
{
    if (m_group)
        m_group->Save();
}

void TframeVehicleGroups::CheckKTNPublishing(TValidationResult& AResult)
{
    AResult = TValidationResult();
    TDataSet* groups = m_group ? m_group->GetDataset() : nullptr;
    // With no group object or a closed dataset there is nothing to judge, and the result stays OK.
    if (!groups || !groups->Active())
        return;
    // The position is taken before the scan moves the cursor and is put back on both exits, so a
    // failed check does not shift the grid's selection.
    const auto restore = qScopeGuard([groups, mark = groups->RecNo()] {
        if (mark > 0)
            groups->SetRecNo(mark);
    });
    int published = 0;
    for (groups->First(); !groups->Eof(); groups->Next()) {
        // The group object's getters read the dataset's current record, so moving the dataset is
        // what changes their answers.
        if (!m_group->GetPublishToKTN())
            continue;
        ++published;
        if (m_group->GetAcrissGroupPkey().isEmpty()) {
            // The first published group without a code ends the scan, so one message appears
            // however many groups lack one.
            AResult = {false, QStringLiteral("If a group is suppled to KTN, it must have an Acriss Code.")};
            return;
        }
    }
    // An open but empty list ends here as well.
    if (published == 0)
        AResult = {false, QStringLiteral("At least one group must be supplied to KTN.")};
}

// Answers mrCancel when there is no open dataset, which callers treat like a window closed without
// OK.
int TframeVehicleGroups::ShowGroup()
{
    if (!m_group || !m_group->GetDataset() || !m_group->GetDataset()->Active())
        return mrCancel;
    TfrmViewGroup form(m_group, m_exteriorFrogs, m_interiorFrogs, this);
    return form.ShowModal();
}

bool TframeVehicleGroups::NewGroup()
{
    if (!m_group)
        return false;
    m_group->Append();
    if (ShowGroup() == mrOk)
        return true;
    // A new group the window did not keep is removed again.
    TDataSet* groups = m_group->GetDataset();
    // The window may leave the new row unposted or posted. A pending insert or edit is cancelled
    // here.
    if (groups->State() == dsInsert || groups->State() == dsEdit)
        groups->Cancel();
    // A row already posted is deleted, but just when it is still marked as inserted, which keeps a
    // group loaded from the database from being removed.
    if (groups->State() == dsBrowse && !groups->IsEmpty() && groups->UpdateStatus() == usInserted)
        groups->Delete();
    return false;
}
