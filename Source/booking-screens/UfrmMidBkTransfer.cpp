/*
 * Edits the return site of a vehicle row through a data-bound list, leaving the resulting vehicle
 * moves to the booking module. ShowTransfer calls Prepare to attach the row and then waits for OK
 * or Cancel.
 */
#include "Source/booking-screens/UfrmMidBkTransfer.h"

#include "ClientCommon/uGlobalCC.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking-screens/ufrmPreHireTransfer.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace BookingScreenControls;

TfrmMidBkTransfer::TfrmMidBkTransfer(TCSBOOKING* ABooking, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_booking(ABooking)
{
    setObjectName(QStringLiteral("frmMidBkTransfer"));
    SetCaption(QStringLiteral("Mid Booking Transfer"));
    TGlobalCC* cache = GlobalCC();
    // The source starts without a dataset, and Prepare supplies it once the booking stands on the
    // right row.
    dsBookVehicle = Source(this, "dsBookVehicle", nullptr);
    dsSites = Source(this, "dsSites", cache ? cache->mtSite : nullptr);
    cbTransferToSite = NewSiteList(this, "cbTransferToSite", dsBookVehicle, dsSites, "ReturnSite");
    // This call supplies btnOK and btnCancel, so the connection to btnOK has to come after it.
    LayOutSiteWindow(this, {{QStringLiteral("Transfer to Site"), cbTransferToSite}}, btnOK, btnCancel);
    resize(380, 110);
    connect(btnOK, &TQuorvelButton::Click, this, &TfrmMidBkTransfer::OK);
}

void TfrmMidBkTransfer::Prepare()
{
    // Moving to the first row before attaching the dataset makes the list open on that row's site.
    m_booking->GotoFirstBookVehicle();
    dsBookVehicle->SetDataSet(m_booking->qryBookVehicle());
}

void TfrmMidBkTransfer::OK()
{
    // A failed check leaves the window open for the user to complete the site.
    if (!CheckMandatoryFields())
        return;
    // The booking module releases the later bookings and moves the vehicle when it saves.
    SetModalResult(mrOk);
}

bool TfrmMidBkTransfer::ShowTransfer()
{
    Prepare();
    return ShowModal() == mrOk;
}
