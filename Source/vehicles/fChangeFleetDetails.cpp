/*
 * Runs the common dialog for moving one end of a vehicle's fleet period. ShowChange asks the
 * subclass for LatestMoment, fills the date and time from it, remembers the distance and goes
 * modal. Change joins the two edits again and hands the result to the subclass's ApplyMoment. The
 * distance is bound to the data module's dataset and edited in place, while the new moment stays
 * in plain edits until Change.
 */
#include "fChangeFleetDetails.h"

#include "UdmVehicle.h"
#include "fraMileageDB.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/ControlColor.h"
#include "ui/Dialogs.h"
#include "vcl/Graphics.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

TfrmChangeFleetDetails::TfrmChangeFleetDetails(TdmVehicle* ADataModule, const QString& AName, const QString& ACaption,
                                               const QString& AChangeCaption, const QString& ADateField,
                                               const QString& ACurrentCaption, const QString& ANewCaption,
                                               bool ADistanceInStats, const QString& ADistanceField, QWidget* AOwner)
    : TfrmQuorvelForm(AOwner),
      m_dm(ADataModule),
      m_vehicle(std::make_unique<TDataSource>()),
      m_distanceSource(std::make_unique<TDataSource>()),
      m_distanceField(ADistanceField)
{
    setObjectName(AName);
    SetCaption(ACaption);
    m_vehicle->SetDataSet(m_dm->qVehicleDets());
    // The date always comes from the vehicle details, but the distance may live in the statistics,
    // so it has a data source of its own.
    m_distanceSource->SetDataSet(ADistanceInStats ? m_dm->qVehicleStats() : m_dm->qVehicleDets());
    edtCurrentDate = new TDBEdit(this);
    edtCurrentDate->setObjectName(QStringLiteral("edtCurrentDate"));
    edtCurrentDate->SetDataSource(m_vehicle.get());
    edtCurrentDate->SetDataField(ADateField);
    edtCurrentDate->SetReadOnly(true);
    dtNewDate = new QDateEdit(this);
    dtNewDate->setObjectName(QStringLiteral("dtNewDate"));
    dtNewDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // This is day zero of TDateTime, so the zero moment can be shown and no negative date can be
    // entered.
    dtNewDate->setMinimumDate(QDate(1899, 12, 30));
    teNewTime = new QTimeEdit(this);
    teNewTime->setObjectName(QStringLiteral("teNewTime"));
    teNewTime->setDisplayFormat(QStringLiteral("HH:mm"));
    SetControlColor(dtNewDate, clYellow);
    SetControlColor(teNewTime, clYellow);
    frmDistance = new TframeMileageDB(this);
    frmDistance->edtMileageBase->setObjectName(QStringLiteral("edtDistance"));
    frmDistance->edtMileageBase->SetDataSource(m_distanceSource.get());
    frmDistance->edtMileageBase->SetDataField(ADistanceField);
    btnChange = new QPushButton(AChangeCaption, this);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(btnChange);
    toolbar->addWidget(btnCancel);
    toolbar->addStretch();
    auto* form = new QFormLayout;
    form->addRow(ACurrentCaption, edtCurrentDate);
    form->addRow(ANewCaption + QStringLiteral(" Date"), dtNewDate);
    form->addRow(ANewCaption + QStringLiteral(" Time"), teNewTime);
    form->addRow(QStringLiteral("Distance"), frmDistance);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addLayout(form);
    connect(btnChange, &QPushButton::clicked, this, [this] {
        try {
            Change();
        } catch (const std::exception& e) {
            ShowMessage(ExceptionMessage(e));
        }
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { Cancel(); });
}

TfrmChangeFleetDetails::~TfrmChangeFleetDetails() = default;

TModalResult TfrmChangeFleetDetails::ShowChange()
{
    // No fleet period gives the zero moment.
    const TDateTime latest = LatestMoment();
    // A moment is days plus a fraction of a day: 45000.75 splits into 15/03/2023 and 18:00.
    dtNewDate->setDate(latest.DatePart().ToQDate());
    teNewTime->setTime(latest.TimePart().ToQTime());
    TDataSet* distance = m_distanceSource->DataSet();
    // Must be read before the dialog goes modal, since typing can alter the field and Cancel needs
    // the earlier value.
    m_distanceAtOpen = distance->FieldByName(m_distanceField)->Value();
    return ShowModal();
}

TDateTime TfrmChangeFleetDetails::NewMoment() const
{
    const QTime time = teNewTime->time();
    // Rebuilding the time from hour and minute drops the seconds that the HH:mm display hides:
    // 14:35:42 becomes 14:35:00.
    return TDateTime(TDateTime::FromQDate(dtNewDate->date()).Value()
                     + TDateTime::FromQTime(QTime(time.hour(), time.minute())).Value());
}

void TfrmChangeFleetDetails::Change()
{
    // If this raises, the modal result is not set, so the dialog stays open for another try.
    ApplyMoment(NewMoment());
    SetModalResult(mrOk);
}

void TfrmChangeFleetDetails::Cancel()
{
    // The distance edit is bound to this field, so closing alone would leave a typed value in the
    // dataset.
    TQuorvelDataLayer::SetFieldValue(m_distanceSource->DataSet(), m_distanceField, m_distanceAtOpen, false);
    SetModalResult(mrCancel);
}
