/*
 * Lays out one tab of the booking window as four titled or flat groups whose fields are bound to
 * the window's booking data source, so edits go to the booking record with no copying code here.
 * Some controls are made elsewhere and only placed here. Build must run once before Update, since
 * Update works on a check box that Build creates. From then on the window's AllUIUpdated signal
 * drives Update.
 */
#include "Source/booking-screens/uBookingAdditionalInfoTab.h"

#include "Source/booking-screens/UfrmBookingNew.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking-screens/uBookingVehicleRegion.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/controls/uQuorvelDBCheckBox.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/LayoutGroups.h"

#include <QGridLayout>

using namespace BookingScreenControls;

// The window is the QObject parent and deletes this object, so the two stored pointers are
// borrowed. The booking is taken once, so the window must already have it.
TBookingAdditionalInfoTab::TBookingAdditionalInfoTab(TfrmBookingNew* AWindow)
    : QObject(AWindow), m_window(AWindow), m_booking(AWindow->Booking())
{}

// The window's grace minutes edit, both site lists and its vehicle region must exist before this
// is called, as they are used without a null check.
void TBookingAdditionalInfoTab::Build(QWidget* ATab)
{
    TfrmBookingNew* w = m_window;
    TDataSource* booking = w->dsBooking;
    // Both helpers capture locals by reference, so they are for use inside Build only and must not
    // be stored or connected to a signal.
    const auto edit = [&](const char* AName, const char* AField) {
        return BoundEdit(ATab, AName, booking, QString::fromLatin1(AField), false);
    };
    const auto check = [&](const char* AName, const QString& ACaption, const char* AField) {
        auto* box = new TQuorvelDBCheckBox(ATab);
        box->setObjectName(QString::fromLatin1(AName));
        box->setText(ACaption);
        box->SetDataSource(booking);
        box->SetDataField(QString::fromLatin1(AField));
        return box;
    };

    lcgAdditionalInfo = new TLayoutGroup(ATab, QString(), Qt::Vertical);
    lcgAdditionalInfo->setObjectName(QStringLiteral("lcgAdditionalInfo"));
    lcgAdditionalInfo->setFlat(true);
    // The layout item goes back to the window, which can then reach the caption and edit together.
    w->liGraceMinutes = lcgAdditionalInfo->AddItem(w->dedGraceMinutes, QStringLiteral("Grace Minutes"));
    TLayoutGroup* secondId = lcgAdditionalInfo->AddGroup(QString(), Qt::Horizontal);
    secondId->setFlat(true);
    dedSecondId = edit("dedSecondId", "Second Id");
    dedSecondIdDate = new TDBDateTimeEdit(ATab);
    dedSecondIdDate->setObjectName(QStringLiteral("dedSecondIdDate"));
    dedSecondIdDate->SetDataSource(booking);
    dedSecondIdDate->SetDataField(QStringLiteral("CLIENT_IDENTIFICATION_DATE"));
    // The date sits beside the Second Id. edit without a caption of its own, so the tooltip is
    // what names it.
    dedSecondIdDate->setToolTip(QStringLiteral("Second Id. Date"));
    secondId->AddItem(dedSecondId, QStringLiteral("Second Id."));
    secondId->AddItem(dedSecondIdDate);
    // Its handler below listens to clicked, which Qt emits for a user's click but not when code
    // sets the box. Loading another booking therefore does not copy the flag to the vehicle row.
    dckVOR = check("dckVOR", QStringLiteral("Exclude from Utilisation"), "VOR");
    dckContractHire = check("dckContractHire", QStringLiteral("Contract Hire"), "contracthire");
    lcgAdditionalInfo->AddItem(dckVOR);
    lcgAdditionalInfo->AddItem(dckContractHire);
    dedFuelRate = edit("dedFuelRate", "Fuel_Rate_Per_Litre");
    lcgAdditionalInfo->AddItem(dedFuelRate, QStringLiteral("Fuel price per litre"));

    lcgSite = new TLayoutGroup(ATab, QStringLiteral("Site"), Qt::Vertical);
    lcgSite->setObjectName(QStringLiteral("lcgSite"));
    lcgSite->AddItem(w->cbPickupSite, QStringLiteral("Pickup Site"));
    lcgSite->AddItem(w->cbReturnSite, QStringLiteral("Return Site"));
    // The transfer button may be null, in which case the Site group simply ends after the two
    // lists.
    if (TQuorvelButton* transfer = w->VehicleRegion()->btnTransfer)
        lcgSite->AddItem(transfer);

    lcgReasonForHire = new TLayoutGroup(ATab, QStringLiteral("Reason for Hire"), Qt::Vertical);
    lcgReasonForHire->setObjectName(QStringLiteral("lcgReasonForHire"));
    dedReason = edit("dedReason", "BKREASON");
    dedReasonStatus = edit("dedReasonStatus", "BKREASONSTATUS");
    dedGarageName = edit("dedGarageName", "GARAGE_NAME");
    dedGarageTown = edit("dedGarageTown", "GARAGE_TOWN");
    dedGarageTelNo = edit("dedGarageTelNo", "GARAGE_TELNO");
    lcgReasonForHire->AddItem(dedReason, QStringLiteral("Reason"));
    lcgReasonForHire->AddItem(dedReasonStatus, QStringLiteral("Reason Status"));
    lcgReasonForHire->AddItem(dedGarageName, QStringLiteral("Garage Name"));
    lcgReasonForHire->AddItem(dedGarageTown, QStringLiteral("Garage Town"));
    lcgReasonForHire->AddItem(dedGarageTelNo, QStringLiteral("Garage Tel No."));

    lcgCentralRes = new TLayoutGroup(ATab, QStringLiteral("Central Res."), Qt::Vertical);
    lcgCentralRes->setObjectName(QStringLiteral("lcgCentralRes"));
    dedDriverName = edit("dedDriverName", "DRIVER_NAME");
    dedBillingAddress = edit("dedBillingAddress", "BILLING_ADDRESS");
    lcgCentralRes->AddItem(dedDriverName, QStringLiteral("Driver Name"));
    lcgCentralRes->AddItem(dedBillingAddress, QStringLiteral("Billing Address"));

    auto* grid = new QGridLayout(ATab);
    grid->addWidget(lcgAdditionalInfo, 0, 0);
    grid->addWidget(lcgSite, 1, 0);
    grid->addWidget(lcgReasonForHire, 0, 1);
    grid->addWidget(lcgCentralRes, 1, 1);
    // Row 2 holds nothing and takes the spare height, which keeps the groups at the top. The equal
    // column stretches share the width between the two sides.
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // The booking's flag follows to its primary vehicle row as soon as it is set.
    connect(dckVOR, &QCheckBox::clicked, this,
            [this] { ShowingFailure([this] { m_booking->CopyVORToBookVehicle(); }); });
    // With this object as the context, Qt drops the connection when the object is destroyed, so
    // the lambda cannot run on a dead pointer.
    connect(m_window, &TfrmBookingNew::AllUIUpdated, this, [this] { Update(); });
}

void TBookingAdditionalInfoTab::Update()
{
    // With the booking query closed there is no status to read, so the box keeps its last state
    // until a later pass.
    if (!m_booking->qryBooking()->Active())
        return;
    // Only the enabled state changes here. Once the booking is no longer pre-hire the box still
    // shows the stored flag but cannot be clicked.
    dckVOR->setEnabled(m_booking->GetStatusIsPreHire());
}
