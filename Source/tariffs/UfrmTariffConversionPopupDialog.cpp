/*
 * Builds a notice with a fixed message and no buttons; it neither follows the conversion nor
 * closes itself here, so the code showing it must also take it down.
 */
#include "Source/tariffs/UfrmTariffConversionPopupDialog.h"

#include <QLabel>
#include <QVBoxLayout>

TfrmTariffConversionPopupDialog::TfrmTariffConversionPopupDialog(QWidget* AOwner) : TfrmQuorvelForm(AOwner)
{
    setObjectName(QStringLiteral("frmTariffConversionPopupDialog"));
    SetCaption(QStringLiteral("Tariff To Rate Card Conversion"));
    lblMessage =
        new QLabel(QStringLiteral("Tariff Conversion in Progress.\n\nThis can take a while. Please be patient."), this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
}
