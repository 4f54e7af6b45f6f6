#pragma once

#include "Source/security/UfrmQuorvelForm.h"

class QPlainTextEdit;
class QPushButton;
class TdmVehicle;

// "Vehicle Exit": the exit warnings of a check-out; OK goes on, Cancel stops it.
class TfrmVehicleExitDetails : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmVehicleExitDetails(TdmVehicle* ADataModule, QWidget* AOwner = nullptr);

    void SetText(const QString& AText);

    QPlainTextEdit* memText;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    TdmVehicle* m_dm;
};
