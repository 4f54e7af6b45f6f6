/*
 * Shows a vehicle's warnings as read-only text and returns the user's answer as the modal result,
 * mrOk or mrCancel. The caller supplies the text through SetLines, and the form takes the
 * registration from the data module.
 */
#include "ufrmVehicleWarnings.h"

#include "UdmVehicle.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmVehicleWarnings::TfrmVehicleWarnings(TdmVehicle* ADataModule, QWidget* AOwner)
    : TfrmQuorvelForm(AOwner), m_dm(ADataModule)
{
    setObjectName(QStringLiteral("frmVehicleWarnings"));
    SetCaption(QStringLiteral("Vehicle Warnings"));
    memWarnings = new QPlainTextEdit(this);
    memWarnings->setObjectName(QStringLiteral("memWarnings"));
    // The warnings are the vehicle's; the user reads them and answers with the buttons.
    memWarnings->setReadOnly(true);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    // The stretch of 1 gives the text all spare height; the buttons keep theirs.
    layout->addWidget(memWarnings, 1);
    layout->addLayout(buttons);
    SetModalResultOnClick(btnOK, mrOk);
    SetModalResultOnClick(btnCancel, mrCancel);
    Reference = m_dm->GetRegistrationNo();
    Topic = QStringLiteral("Vehicle/Warnings");
}

// Replaces the earlier text, so an empty list clears it. It is set as plain text, so markup in a
// warning appears literally.
void TfrmVehicleWarnings::SetLines(const QStringList& ALines)
{
    memWarnings->setPlainText(ALines.join(u'\n'));
}

// Reads the registration again, as the data module may have changed since construction, and does
// so before the base handler runs.
void TfrmVehicleWarnings::showEvent(QShowEvent* AEvent)
{
    // The rights check and its audit name the vehicle and the warnings.
    Reference = m_dm->GetRegistrationNo();
    Topic = QStringLiteral("Vehicle/Warnings");
    TfrmQuorvelForm::showEvent(AEvent);
}
