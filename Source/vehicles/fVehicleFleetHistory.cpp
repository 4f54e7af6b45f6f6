/*
 * Shows a vehicle's events with their start and end dates in a grid that cannot be edited.
 * ShowHistory sorts the caller's data set, binds it through the form's own source and runs the
 * window modally until it is closed.
 */
#include "fVehicleFleetHistory.h"

#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmVehicleFleetHistory::TfrmVehicleFleetHistory(QWidget* AOwner)
    : TfrmQuorvelForm(AOwner), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmVehicleFleetHistory"));
    SetCaption(QStringLiteral("Vehicle Fleet History"));
    resize(560, 360);
    grdHistory = new TDataGrid(this);
    grdHistory->setObjectName(QStringLiteral("grdHistory"));
    grdHistory->SetEditing(false);
    grdHistory->AddColumn(QStringLiteral("TYPE_NAME"), QStringLiteral("Event"));
    grdHistory->AddColumn(QStringLiteral("start_dt"), QStringLiteral("Start Date"));
    grdHistory->AddColumn(QStringLiteral("end_dt"), QStringLiteral("End Date"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnClose);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(grdHistory, 1);
}

TfrmVehicleFleetHistory::~TfrmVehicleFleetHistory()
{
    // The grid is a child widget, deleted by the base class after m_source is gone, so it must let
    // go of the source first.
    grdHistory->SetDataSource(nullptr);
}

TModalResult TfrmVehicleFleetHistory::ShowHistory(TDataSet* AHistory)
{
    if (AHistory) {
        // This sorts the caller's own data set, not a copy. A null history skips the binding, and
        // the window still opens.
        AHistory->SortOn(QStringLiteral("start_dt"));
        m_source->SetDataSet(AHistory);
        grdHistory->SetDataSource(m_source.get());
    }
    return ShowModal();
}
