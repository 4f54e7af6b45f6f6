/*
 * Ties a booking to the broker portal through two tabs, one for reference numbers and one for
 * finding or removing a supplier. A search for availability checks the booking, saves it, logs on
 * to the portal and opens a browser at an address built from the booking. UpdateBrokerTab then
 * reflects the supplier stored on the booking, and RemoveBooking takes it off again. The booking
 * record is the shared state: a supplier id together with a location id means the booking is
 * placed.
 */
#include "Source/booking-screens/uBookingBrokerRegion.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uWEX.h"
#include "ClientCommon/uWexBrokerHTTP.h"
#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uKTNSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/booking-screens/UfrmBookingNew.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking-screens/uBookingVehicleRegion.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/tariffs/uTariffManager.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace BookingScreenControls;

const QString TBookingBrokerRegion::EnquiryQuestion =
    QStringLiteral("Suppliers cannot be assigned on an enquiry.\r\nWould you like to confirm the booking now?");

namespace {

// The moments the portal reads: ISO 8601 with "T".
QString IsoMoment(TDateTime AMoment)
{
    // The text has no zone offset and stops at whole seconds; half past two in the afternoon ends
    // in "T14:30:00".
    return AMoment.ToQDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

} // namespace

// No controls are made here. UpdateBrokerTab looks at gbSupplier to tell whether Build has run.
TBookingBrokerRegion::TBookingBrokerRegion(TfrmBookingNew* AWindow)
    : QObject(AWindow), m_window(AWindow), m_booking(AWindow->Booking())
{}

// Each tab gets its layout here, so both must arrive without one, and Build may run only once.
void TBookingBrokerRegion::Build(QWidget* AKtnTab, QWidget* ABrokerTab)
{
    auto* references = new QFormLayout(AKtnTab);
    TDataSource* booking = m_window->dsBooking;
    // The three references are bound to the booking's own fields, so they need no load or save
    // code here.
    dedCustomerReference = BoundEdit(AKtnTab, "dedKTNCustomerReference", booking, QStringLiteral("Order Ref"), true);
    dedReservationReference = BoundEdit(AKtnTab, "dedKTNResRef", booking, QStringLiteral("KTN_RES_REF"), true);
    dedBrokerReference =
        BoundEdit(AKtnTab, "dedKTNBrokerOrderRef", booking, QStringLiteral("KTN_BROKER_ORDER_REF"), true);
    references->addRow(QStringLiteral("Customer Reference"), dedCustomerReference);
    references->addRow(QStringLiteral("Reservation Reference"), dedReservationReference);
    references->addRow(QStringLiteral("Broker Reference"), dedBrokerReference);

    btnFindGroupAvailability =
        NewButton(ABrokerTab, "btnFindGroupAvailability", QStringLiteral("Find Availability for this Group"));
    btnGeneralAvailability =
        NewButton(ABrokerTab, "btnGeneralAvailability", QStringLiteral("General Availability Enquiry"));
    gbSupplier = new QGroupBox(QStringLiteral("Supplier"), ABrokerTab);
    gbSupplier->setObjectName(QStringLiteral("gbSupplier"));
    auto* supplier = new QFormLayout(gbSupplier);
    lblSupplier = new QLabel(gbSupplier);
    lblLocation = new QLabel(gbSupplier);
    lblPhoneNo = new QLabel(gbSupplier);
    lblSupplier->setObjectName(QStringLiteral("lblSupplier"));
    lblLocation->setObjectName(QStringLiteral("lblLocation"));
    lblPhoneNo->setObjectName(QStringLiteral("lblPhoneNo"));
    btnRemoveBooking = NewButton(gbSupplier, "btnRemoveBooking", QStringLiteral("Remove Booking"));
    supplier->addRow(QStringLiteral("Supplier :"), lblSupplier);
    supplier->addRow(QStringLiteral("Location :"), lblLocation);
    supplier->addRow(QStringLiteral("Phone No :"), lblPhoneNo);
    supplier->addRow(btnRemoveBooking);
    auto* actions = new QVBoxLayout();
    actions->addWidget(btnFindGroupAvailability);
    actions->addWidget(btnGeneralAvailability);
    actions->addWidget(gbSupplier);
    actions->addStretch();
    TBookingVehicleRegion::TAddressPanel panel;
    // Fills panel with the controls it creates. Only the two lookup buttons are kept, for
    // UpdateBrokerTab; the returned layout joins the tab below.
    QHBoxLayout* addresses =
        TBookingVehicleRegion::BuildAddressPanel(ABrokerTab, m_window, QStringLiteral("Broker"), panel);
    m_deliveryLookup = panel.DeliveryLookup;
    m_collectionLookup = panel.CollectionLookup;
    auto* tab = new QHBoxLayout(ABrokerTab);
    tab->addLayout(actions);
    tab->addLayout(addresses, 1);

    // The window's state pass follows each action, so the buttons match what it changed, such as a
    // confirmed status or a removed supplier. The connections copy this helper, because the local
    // is gone once Build returns.
    const auto run = [this](const std::function<void()>& AAction) {
        ShowingFailure(AAction);
        m_window->DoAllUI();
    };
    connect(btnFindGroupAvailability, &TQuorvelButton::Click, this,
            [this, run] { run([this] { FindAvailability(true); }); });
    connect(btnGeneralAvailability, &TQuorvelButton::Click, this,
            [this, run] { run([this] { FindAvailability(false); }); });
    connect(btnRemoveBooking, &TQuorvelButton::Click, this, [this, run] { run([this] { RemoveBooking(); }); });
}

// Does nothing before Build, during a reload, with the booking query closed, or outside a broker
// system, so it can be called at any of those times.
void TBookingBrokerRegion::UpdateBrokerTab()
{
    if (!gbSupplier || m_booking->Reloading || !m_booking->qryBooking()->Active() || !m_booking->BrokerSystem)
        return;
    // The lookups are enabled on each pass, whether or not a supplier is placed.
    for (TQuorvelButton* lookup : {m_deliveryLookup, m_collectionLookup})
        lookup->setEnabled(true);
    TMWClientQuery* booking = m_booking->qryBooking();
    // Both ids are needed; a supplier without a location counts as not placed.
    const bool placed = !FieldText(booking, QStringLiteral("SUPPLIER_ID")).trimmed().isEmpty()
                        && !FieldText(booking, QStringLiteral("SUPPLIER_LOCATION_ID")).trimmed().isEmpty();
    // The portal is asked again only when the placement changes, not on every state pass.
    const QString placement = placed ? m_booking->GetBrokerBookingId() + u'|'
                                           + FieldText(booking, QStringLiteral("SUPPLIER_ID")) + u'|'
                                           + FieldText(booking, QStringLiteral("SUPPLIER_LOCATION_ID"))
                                     : QString();
    // The separator keeps different pairs apart: supplier 1 with location 23 gives "1|23", while
    // 12 with 3 gives "12|3". When the key equals the one last shown, the labels are already right
    // and no request is made.
    if (placed && placement != m_shownPlacement) {
        TSupplierNameAndSupplierLocationName names;
        TWexBrokerHTTP::GetInstance()->GetSupplierAndLocationName(m_booking->GetBrokerBookingId(), names);
        lblSupplier->setText(names.SupplierName);
        lblLocation->setText(names.SupplierLocationName);
        lblPhoneNo->setText(names.SupplierPhoneNo);
    }
    // Stored after the request, so if that throws, the next pass asks again. An unplaced booking
    // stores an empty key, so placing it with the same supplier later also asks afresh.
    m_shownPlacement = placement;
    gbSupplier->setVisible(placed);
    // A placed booking must be removed from its supplier before availability can be searched
    // again.
    btnFindGroupAvailability->setEnabled(!placed);
    btnGeneralAvailability->setEnabled(!placed);
}

// Only builds the address; the token and user id must come from a logon made beforehand.
QString TBookingBrokerRegion::AvailabilityURL(bool AWithGroup, const QString& AToken, const QString& AUserId)
{
    TQuorvelConfigManager* config = QuorvelConfigManager();
    // Trailing slashes are cut so that the path added at the end does not double them: "host//"
    // becomes "host" and then "host/quorvel/find".
    QString base = config->KTNSettingsConfigGroup()->GetKTNBaseAddress().trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    TWEXHelper* keys = TWEXHelper::GetInstance();
    const QString site = m_booking->GetVehicleCurrentSite().trimmed();
    TGlobalCC* cache = GlobalCC();
    // The scheme depends on the vehicle's current site when the global cache exists; without it,
    // the general setting is used.
    const QString scheme =
        cache ? cache->GetBrokerSchemeID(site) : config->GeneralSettingsConfigGroup()->GetGeneralBrokerSchemeID();
    const TIntf<TWEXURLBuilder> builder(new TWEXURLBuilder());
    builder->AddQueryParam(QStringLiteral("startDate"), IsoMoment(m_booking->GetChargeFromDateTime()));
    builder->AddQueryParam(QStringLiteral("endDate"), IsoMoment(m_booking->GetChargeToDateTime()));
    // The booking number, the broker's party id and the group are record keys and go through
    // EncodePkey. The scheme, token and user id are passed as they are.
    builder->AddQueryParam(QStringLiteral("brokerBookingId"), keys->EncodePkey(m_booking->GetBookingNo()));
    builder->AddQueryParam(
        QStringLiteral("location"),
        FieldText(m_booking->qryBookVehicle(), QStringLiteral("DELIVERY_ADDRESS_POSTCODE")).trimmed());
    builder->AddQueryParam(QStringLiteral("schemeId"), scheme);
    builder->AddQueryParam(QStringLiteral("token"), AToken);
    builder->AddQueryParam(QStringLiteral("userId"), AUserId);
    builder->AddQueryParam(QStringLiteral("brokerPartyId"),
                           keys->EncodePkey(config->GeneralSettingsConfigGroup()->GetBrokerClientID()));
    // The general enquiry leaves groupId out altogether, which is its only difference from the
    // group search.
    if (AWithGroup)
        builder->AddQueryParam(QStringLiteral("groupId"), keys->EncodePkey(m_booking->GetRequiredGroup()));
    return builder->WithQuery(base + QStringLiteral("/quorvel/find"));
}

// The checks run from status to postcode to supplier tariff, and all come before the save and the
// logon, so a refusal there contacts no portal. Refusals are thrown for the caller to show.
void TBookingBrokerRegion::FindAvailability(bool AWithGroup)
{
    if (m_booking->GetStatus() == u"ENQUIRY") {
        if (MessageDlg(EnquiryQuestion, mtConfirmation, mbYesNo) != mrYes)
            throw Exception(QStringLiteral("Suppliers cannot be assigned on an enquiry"));
        // Confirming goes through the window's own button, so it takes the same path as a user's
        // click. The click returns no result, which is why the status is read again.
        m_window->btnConfirm->click();
        // A confirmation that did not go through leaves the enquiry as it was.
        if (m_booking->GetStatus() == u"ENQUIRY")
            return;
    }
    // The postcode becomes the location parameter in AvailabilityURL, so the search needs one.
    if (FieldText(m_booking->qryBookVehicle(), QStringLiteral("DELIVERY_ADDRESS_POSTCODE")).trimmed().isEmpty())
        throw Exception(QStringLiteral("Please ensure you have entered a delivery postcode"));
    if (!TTariffManager::GetInstance()->HasSupplierTariff(
            FieldText(m_booking->qryBooking(), QStringLiteral("Tariff No Used")).trimmed()))
        throw Exception(QStringLiteral("Please ensure the selected rate has valid supplier rate"));
    // The address carries the booking's number, so the booking is stored before the portal is
    // opened with it.
    m_booking->SaveBooking();
    TWEXLogonToken token;
    TWEX portal;
    // A failed logon ends the search here; the booking stays saved and no browser is opened.
    if (!portal.AuthenticateUserAndGetLoginToken(QStringLiteral("Broker Network"), token))
        return;
    TWEXBrowser::Open(AvailabilityURL(AWithGroup, token.Token, token.UserId));
}

// Pending edits are saved before the supplier is asked. If the removal fails, the method stops
// with a message, and the second save and the refresh are skipped.
void TBookingBrokerRegion::RemoveBooking()
{
    m_booking->SaveBooking();
    if (!m_booking->RemoveBookingFromSupplier(false)) {
        MessageDlg(QStringLiteral("Failed to remove the Booking from the supplier"), mtError, {mbOK});
        return;
    }
    // The cleared supplier is stored with the booking.
    m_booking->SaveBooking();
    // Refreshed before the message, so the supplier group is already hidden and the availability
    // buttons are enabled while the message is open.
    UpdateBrokerTab();
    MessageDlg(QStringLiteral("Booking has been removed from the supplier"), mtInformation, {mbOK});
}
