/*
 * Lets the user look for vehicles whose status may be wrong and repair them, in two groups with a
 * grid and two buttons each. CheckVehicles runs the module's check and shows what it found in that
 * group's grid; the set button then has the module give those vehicles the other status. Each
 * group has its own data source, so both lists can stand side by side. The data module is only
 * borrowed and must outlive the window.
 */
#include "UfrmFixVehicleStatus.h"

#include "Common/qmUtils.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmFixVehicleStatus::TfrmFixVehicleStatus(TdmFixVehicleStatus* ADataModule, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_dm(ADataModule),
      m_onHire(std::make_unique<TDataSource>()),
      m_available(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmFixVehicleStatus"));
    SetCaption(QStringLiteral("Fix Vehicle Status"));
    resize(640, 520);
    // Builds one group and hands its controls back through the pointer references, so the members
    // are set by the time the signals are connected below.
    auto group = [this](const QString& ACaption, TDataGrid*& AGrid, TSecurityButton*& ACheck, TSecurityButton*& ASet,
                        const QString& ASetCaption, const char* ACheckName, const char* ASetName) {
        auto* box = new QGroupBox(ACaption, this);
        AGrid = new TDataGrid(box);
        AGrid->SetEditing(false);
        for (const char* field : {"Registration No", "Status", "Current Site"})
            AGrid->AddColumn(QString::fromLatin1(field), QString::fromLatin1(field));
        ACheck = new TSecurityButton(box);
        ACheck->setObjectName(QString::fromLatin1(ACheckName));
        ACheck->setText(QStringLiteral("Check Vehicles"));
        ASet = new TSecurityButton(box);
        ASet->setObjectName(QString::fromLatin1(ASetName));
        ASet->setText(ASetCaption);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(ACheck);
        buttons->addWidget(ASet);
        buttons->addStretch();
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(AGrid, 1);
        layout->addLayout(buttons);
        return box;
    };
    QGroupBox* onHire = group(QStringLiteral("On Hire Vehicles?"), grdOnHire, btnCheckOnHire, btnSetAvailable,
                              QStringLiteral("Set Available"), "btnCheckOnHire", "btnSetAvailable");
    QGroupBox* available = group(QStringLiteral("Available Vehicles?"), grdAvailable, btnCheckAvailable, btnSetOnHire,
                                 QStringLiteral("Set On Hire"), "btnCheckAvailable", "btnSetOnHire");
    btnDone = new QPushButton(QStringLiteral("Done"), this);
    btnDone->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(onHire, 1);
    layout->addWidget(available, 1);
    auto* done = new QHBoxLayout;
    done->addStretch();
    done->addWidget(btnDone);
    layout->addLayout(done);

    // Wraps a step so that an exception becomes a message instead of leaving the slot, which Qt
    // does not support. The step is captured by value because the connection outlives this
    // constructor.
    auto guarded = [this](std::function<void()> AStep) {
        return [this, AStep] {
            try {
                AStep();
            } catch (const std::exception& e) {
                ShowMessage(ExceptionMessage(e));
            }
        };
    };
    using C = TdmFixVehicleStatus;
    connect(btnCheckOnHire, &TQuorvelButton::Click, this, guarded([this] { CheckVehicles(C::ckOnHire); }));
    connect(btnCheckAvailable, &TQuorvelButton::Click, this, guarded([this] { CheckVehicles(C::ckAvailable); }));
    connect(btnSetAvailable, &TQuorvelButton::Click, this,
            guarded([this] { m_dm->SetStatus(C::ckOnHire, QStringLiteral("AVAILABLE")); }));
    connect(btnSetOnHire, &TQuorvelButton::Click, this,
            guarded([this] { m_dm->SetStatus(C::ckAvailable, QStringLiteral("ON HIRE")); }));
    connect(btnDone, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

TfrmFixVehicleStatus::~TfrmFixVehicleStatus()
{
    // The data sources are members and go before the base class deletes the grids, so the grids
    // are detached while both still exist.
    grdOnHire->SetDataSource(nullptr);
    grdAvailable->SetDataSource(nullptr);
}

void TfrmFixVehicleStatus::ShowFixVehicleStatus()
{
    // The module is declared first and so is destroyed last, after the window that uses it.
    TdmFixVehicleStatus dm;
    TfrmFixVehicleStatus form(&dm);
    form.ShowModal();
}

void TfrmFixVehicleStatus::CheckVehicles(TdmFixVehicleStatus::TCheck ACheck)
{
    // Both grids are detached while the check runs, so neither follows a data set that is being
    // refilled.
    grdOnHire->SetDataSource(nullptr);
    grdAvailable->SetDataSource(nullptr);
    const bool found = m_dm->CheckVehicles(ACheck);
    TDataSource* source = ACheck == TdmFixVehicleStatus::ckOnHire ? m_onHire.get() : m_available.get();
    // A check that finds nothing leaves its source without a data set, and the grid shows no rows.
    source->SetDataSet(found ? m_dm->ErrorVehicles(ACheck) : nullptr);
    (ACheck == TdmFixVehicleStatus::ckOnHire ? grdOnHire : grdAvailable)->SetDataSource(source);
    // The other group's list stays as its own check left it.
    TDataSource* other = ACheck == TdmFixVehicleStatus::ckOnHire ? m_available.get() : m_onHire.get();
    (ACheck == TdmFixVehicleStatus::ckOnHire ? grdAvailable : grdOnHire)->SetDataSource(other);
}
