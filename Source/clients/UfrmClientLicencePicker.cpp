/*
 * Offers the data module's licence types in the shared picker: the base constructor gets the
 * dataset and its one column and builds the widgets, which this body then names and sizes.
 */
#include "UfrmClientLicencePicker.h"

#include "UdmClient.h"

#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"

TfrmClientLicencePicker::TfrmClientLicencePicker(TdmClient* ADataModule, QWidget* AParent)
    : TfrmClientListPicker(ADataModule, ADataModule->qLicenceType(), {"DESCRIPTION", "Licence Type"}, AParent)
{
    setObjectName(QStringLiteral("frmClientLicencePicker"));
    SetCaption(QStringLiteral("Licence Picker"));
    grdLicenceTypes = ListGrid();
    grdLicenceTypes->setObjectName(QStringLiteral("grdLicenceTypes"));
    resize(420, 400);
}
