/*
 * Changes the plate a vehicle currently shows. The dialog takes the new plate and a note, and
 * ChangeRegistration checks them in steps: empty, unchanged, already in use. Only a plate that
 * passes them all is handed to the data module and saved. The data module is not owned and must
 * outlive the dialog.
 */
#include "fChangeRegistration.h"

#include "UdmVehicle.h"

#include "Common/qmUtils.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmChangeRegistration::TfrmChangeRegistration(TdmVehicle* ADataModule, QWidget* AOwner)
    : TfrmQuorvelForm(AOwner), m_dm(ADataModule)
{
    setObjectName(QStringLiteral("frmChangeRegistration"));
    SetCaption(QStringLiteral("Change Registration"));
    edtCurrentRegNo = new TEdit(this);
    edtCurrentRegNo->SetCharCase(ecUpperCase);
    edtCurrentRegNo->setReadOnly(true);
    edtCurrentRegNo->setText(m_dm->GetCurrentRegNo());
    edtNewRegNo = new TEdit(this);
    edtNewRegNo->setObjectName(QStringLiteral("edtNewRegNo"));
    edtNewRegNo->SetCharCase(ecUpperCase);
    memNotes = new QPlainTextEdit(this);
    btnChangeRegistration = new QPushButton(QStringLiteral("Change Registration"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnChangeRegistration);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Current Reg No"), edtCurrentRegNo);
    form->addRow(QStringLiteral("New Reg No"), edtNewRegNo);
    form->addRow(QStringLiteral("Notes"), memNotes);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(form);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // The returned bool is not needed here, because ChangeRegistration sets the modal result
    // itself when the dialog may close.
    connect(btnChangeRegistration, &QPushButton::clicked, this, [this] {
        try {
            ChangeRegistration();
        } catch (const std::exception& e) {
            ShowMessage(ExceptionMessage(e));
        }
    });
}

TModalResult TfrmChangeRegistration::ShowChangeRegistration(TdmVehicle* ADataModule)
{
    TfrmChangeRegistration form(ADataModule);
    return form.ShowModal();
}

bool TfrmChangeRegistration::ChangeRegistration()
{
    // Trimmed once, so the same text is compared, looked up and stored.
    const QString plate = edtNewRegNo->text().trimmed();
    if (plate.isEmpty()) {
        MessageDlg(QStringLiteral("Please fill in the New Registration No."), mtConfirmation, {mbOK});
        return false;
    }
    // The plate the vehicle already shows is no change.
    if (plate == m_dm->GetCurrentRegNo().trimmed()) {
        // Closes with mrOk without saving, so a note typed beside an unchanged plate is not passed
        // on.
        SetModalResult(mrOk);
        return true;
    }
    // Comes after the unchanged test, so the vehicle's own plate is not looked up as a duplicate.
    if (m_dm->CurrentRegNoExists(plate)) {
        ShowMessage(
            QStringLiteral(
                "Registration number %1 already exsits you must either defleet or change the registration number "
                "of the existing before continuing")
                .arg(plate));
        return false;
    }
    // The change must precede the save, and the modal result is set last: an error in either call
    // leaves the dialog open with its input.
    m_dm->ChangeCurrentRegNo(plate, memNotes->toPlainText());
    m_dm->SaveVehicle(false);
    SetModalResult(mrOk);
    return true;
}
