#pragma once

#include "Source/security/UfrmQuorvelForm.h"
#include "vcl/DateTime.h"

#include <memory>

class QDateEdit;
class QPushButton;
class QTimeEdit;
class TDBEdit;
class TDataSource;
class TdmVehicle;
class TframeMileageDB;

// The common body of the dialogs that move the start or the end of a vehicle's fleet period
// and correct the distance at it: the present date, the new date and time, the distance, and
// a Cancel that puts back the distance held when the dialog opened.
class TfrmChangeFleetDetails : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    ~TfrmChangeFleetDetails() override;

    // The latest moment of the fleet period into the new date and time, the distance kept;
    // then modal. The data module's refusal is shown and the dialog stays open.
    TModalResult ShowChange();
    // The whole new date plus the time of day of the new time.
    TDateTime NewMoment() const;
    // Moves the moment through the data module and closes; raises its refusal.
    void Change();
    void Cancel();

    TDBEdit* edtCurrentDate;
    QDateEdit* dtNewDate;
    QTimeEdit* teNewTime;
    TframeMileageDB* frmDistance;
    QPushButton* btnChange;
    QPushButton* btnCancel;

protected:
    TfrmChangeFleetDetails(TdmVehicle* ADataModule, const QString& AName, const QString& ACaption,
                           const QString& AChangeCaption, const QString& ADateField, const QString& ACurrentCaption,
                           const QString& ANewCaption, bool ADistanceInStats, const QString& ADistanceField,
                           QWidget* AOwner);
    virtual TDateTime LatestMoment() = 0;
    virtual void ApplyMoment(TDateTime AMoment) = 0;

    TdmVehicle* m_dm;

private:
    std::unique_ptr<TDataSource> m_vehicle, m_distanceSource;
    QString m_distanceField;
    QVariant m_distanceAtOpen;
};
