/*
 * Shows a small modal window that edits a new vehicle's entry date and starting miles in the data
 * module's own rows. Two data sources tie the boxes to those rows, so nothing is copied back when
 * the window closes. OK goes through Accept, which keeps the window open until the boxes are
 * filled.
 */
#include "UfrmVehicleEntryDate.h"

#include "UdmVehicle.h"
#include "fraMileageDB.h"

#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"
#include "vcl/Graphics.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmVehicleEntryDets::TfrmVehicleEntryDets(TdmVehicle* ADataModule, QWidget* AOwner)
    : TfrmQuorvelForm(AOwner),
      m_dm(ADataModule),
      m_vehicle(std::make_unique<TDataSource>()),
      m_stats(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmVehicleEntryDets"));
    SetCaption(QStringLiteral("Vehicle Entry Details"));
    // The date is a field of the vehicle row and the miles belong to the statistics row, so each
    // needs its own source.
    m_vehicle->SetDataSet(ADataModule->qVehicleDets());
    m_stats->SetDataSet(ADataModule->qVehicleStats());
    dtEntryDate = new TDBDateTimeEdit(this);
    dtEntryDate->setObjectName(QStringLiteral("dtEntryDate"));
    dtEntryDate->SetDataSource(m_vehicle.get());
    dtEntryDate->SetDataField(QStringLiteral("Entry Date"));
    dtEntryDate->SetFillOnExit(false);
    frmEntryMileage = new TframeMileageDB(this);
    frmEntryMileage->edtMileageBase->setObjectName(QStringLiteral("edtEntryMileage"));
    frmEntryMileage->edtMileageBase->SetDataSource(m_stats.get());
    frmEntryMileage->edtMileageBase->SetDataField(QStringLiteral("Starting Miles"));
    for (QWidget* w : std::initializer_list<QWidget*>{dtEntryDate, frmEntryMileage->edtMileageBase,
                                                      frmEntryMileage->edtMileageConverted})
        SetControlColor(w, clYellow);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Entry Date"), dtEntryDate);
    form->addRow(QStringLiteral("Entry Mileage"), frmEntryMileage);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // A refused Accept sets no modal result, so the user can correct the boxes. Cancel just
    // closes: it reverts nothing here, and undoing edits in the rows is up to the caller.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (Accept())
            SetModalResult(mrOk);
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

// Defined here because the unique_ptr members need the complete TDataSource, which the header only
// declares.
TfrmVehicleEntryDets::~TfrmVehicleEntryDets() = default;

// The data module's check runs first and ends the step if it refuses. With a base distance of 120
// and an empty converted box, the step passes while that box is disabled and fails while it is
// enabled.
bool TfrmVehicleEntryDets::Accept()
{
    if (!m_dm->CheckMandatoryFields(this))
        return false;
    // The converted box is off when conversion is not allowed.
    if (frmEntryMileage->edtMileageBase->text().trimmed().isEmpty()
        || (frmEntryMileage->edtMileageConverted->isEnabled()
            && frmEntryMileage->edtMileageConverted->text().trimmed().isEmpty())) {
        MessageDlg(QStringLiteral("Please check mandatory Fields"), mtError, {mbOK});
        return false;
    }
    return true;
}
