#pragma once

#include "Source/security/UfrmQuorvelForm.h"

class QPlainTextEdit;
class QPushButton;
class TEdit;
class TdmVehicle;

// "Change Registration": the plate the vehicle shows changes; its key registration stays.
class TfrmChangeRegistration : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmChangeRegistration(TdmVehicle* ADataModule, QWidget* AOwner = nullptr);

    static TModalResult ShowChangeRegistration(TdmVehicle* ADataModule);
    // Refuses an empty or used plate with a message; otherwise changes it and closes.
    bool ChangeRegistration();

    TEdit* edtCurrentRegNo;
    TEdit* edtNewRegNo;
    QPlainTextEdit* memNotes;
    QPushButton* btnChangeRegistration;
    QPushButton* btnCancel;

private:
    TdmVehicle* m_dm;
};
