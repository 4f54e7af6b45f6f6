/*
 * Gives the shared picker the occupations dataset and sends each search text to LocateOccupation;
 * the handler keeps the raw ADataModule pointer, so the data module must outlive the window.
 */
#include "UfrmClientOccupationPicker.h"

#include "UdmClient.h"

#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"

TfrmClientOccuaptionPicker::TfrmClientOccuaptionPicker(TdmClient* ADataModule, QWidget* AParent)
    : TfrmClientListPicker(ADataModule, ADataModule->qOccupation(), {"Occupation", "Occupation"}, AParent)
{
    setObjectName(QStringLiteral("frmClientOccuaptionPicker"));
    SetCaption(QStringLiteral("Occupation"));
    grdOccupations = ListGrid();
    grdOccupations->setObjectName(QStringLiteral("grdOccupations"));
    SetSearch([ADataModule](const QString& AText) { ADataModule->LocateOccupation(AText); });
    resize(420, 480);
}
