/*
 * Builds a modal form with a read-only text above OK and Cancel, and hands the choice back as mrOk
 * or mrCancel. The caller sets the text with SetText before showing it. The data module is only
 * borrowed and is read on construction and on each show, so it must outlive the form.
 */
#include "uVehicleExitDetails.h"

#include "UdmVehicle.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmVehicleExitDetails::TfrmVehicleExitDetails(TdmVehicle* ADataModule, QWidget* AOwner)
    : TfrmQuorvelForm(AOwner), m_dm(ADataModule)
{
    setObjectName(QStringLiteral("frmVehicleExitDetails"));
    SetCaption(QStringLiteral("Vehicle Exit"));
    memText = new QPlainTextEdit(this);
    memText->setObjectName(QStringLiteral("memText"));
    memText->setReadOnly(true);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    // The stretch of 1 gives spare height to the text, not to the buttons.
    layout->addWidget(memText, 1);
    layout->addLayout(buttons);
    SetModalResultOnClick(btnOK, mrOk);
    SetModalResultOnClick(btnCancel, mrCancel);
    // The rights check and its audit name the vehicle and the warning.
    Reference = m_dm->GetRegistrationNo();
    Topic = QStringLiteral("Vehicle/ExitPassed");
}

void TfrmVehicleExitDetails::SetText(const QString& AText)
{
    memText->setPlainText(AText);
}

void TfrmVehicleExitDetails::showEvent(QShowEvent* AEvent)
{
    // The data module may have moved to another vehicle since construction, so the reference is
    // read again, before the base class handles the show.
    Reference = m_dm->GetRegistrationNo();
    Topic = QStringLiteral("Vehicle/ExitPassed");
    TfrmQuorvelForm::showEvent(AEvent);
}
