/*
 * Lists a booking's vehicle rows and lets the user pick the one to print on an agreement. The grid
 * works on the caller's dataset through dsChangeovers, so the choice is not copied anywhere: it is
 * the row left current when the window closes. ShowVehicleChangeovers wraps the whole exchange and
 * reduces the modal result to true or false.
 */
#include "Source/booking-screens/UfrmVehicleChangeovers.h"

#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/controls/uQuorvelButton.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace BookingScreenControls;

TfrmVehicleChangeovers::TfrmVehicleChangeovers(TDataSet* ARows, QWidget* AParent) : TfrmBaseFormClass(AParent)
{
    setObjectName(QStringLiteral("frmVehicleChangeovers"));
    SetCaption(QStringLiteral("Vehicle Changeovers"));
    dsChangeovers = Source(this, "dsChangeovers", ARows);
    grdChangeovers = NewGrid(this, "grdChangeovers", dsChangeovers,
                             {{"CURRENT_REG_NO", "Reg No"},
                              {"PUDate", "PUDate"},
                              {"ReturnDate", "ReturnDate"},
                              {"SeqNo", "SeqNo"},
                              {"BKVeh", "BKVeh"}});
    btnOK = NewButton(this, "btnOK", QStringLiteral("OK"));
    btnCancel = NewButton(this, "btnCancel", QStringLiteral("Cancel"));
    btnOK->setDefault(true);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Select the vehicle details you wish to see printed on this agreement."), this));
    layout->addWidget(grdChangeovers);
    layout->addLayout(buttons);
    resize(560, 300);
    connect(btnOK, &TQuorvelButton::Click, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &TQuorvelButton::Click, this, [this] { SetModalResult(mrCancel); });
    // The row number is not needed, because the choice is read from the dataset's cursor.
    connect(grdChangeovers, &TDataGrid::RecordDoubleClicked, this, [this](int) { SetModalResult(mrOk); });
}

bool ShowVehicleChangeovers(TDataSet* ARows)
{
    // The window lives just for this call; the choice outlasts it in ARows. OK does not test for
    // rows, so a caller that needs one checks that ARows is not empty.
    TfrmVehicleChangeovers window(ARows);
    return window.ShowModal() == mrOk;
}
