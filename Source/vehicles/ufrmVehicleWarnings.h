#pragma once

#include "Source/security/UfrmQuorvelForm.h"

class QPlainTextEdit;
class QPushButton;
class TdmVehicle;

// "Vehicle Warnings": the renewals and distances due before a check-in; OK goes on with the
// check-out, Cancel stops it.
class TfrmVehicleWarnings : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmVehicleWarnings(TdmVehicle* ADataModule, QWidget* AOwner = nullptr);

    void SetLines(const QStringList& ALines);

    QPlainTextEdit* memWarnings;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    TdmVehicle* m_dm;
};
