/*
 * Builds the lower part of the vehicle tab and keeps its controls in step with the booking. A
 * state pass reads the booking into a TState, lets Offer decide what is allowed and applies the
 * answer to the buttons and site lists. Button presses go through Run, which calls the action on
 * the booking module, shows a failure and then has the window refresh all its controls. Build must
 * come first, as both state passes return at once while the buttons are null. The window's
 * dsVehicles source ties the bound controls to the current vehicle row.
 */
#include "Source/booking-screens/uBookingVehicleRegion.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"
#include "Source/booking-screens/uBookingWindow.h"
#include "Source/booking-screens/dVehicleHelperBrokeredBooking.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking-screens/uVehicleRowControls.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QScopedValueRollback>
#include <QVBoxLayout>

using namespace BookingScreenControls;

const QString TBookingVehicleRegion::LockedText = QStringLiteral(
    "This vehicle has been locked to this booking, if you wish to assign a different vehicle unlock this vehicle "
    "first.");
const QString TBookingVehicleRegion::CopyCollectionQuestion =
    QStringLiteral("This vehicle has collection details. Would you like these copied to the new vehicle?");

// Returns a reference to one shared function, so assigning to it replaces the check for every
// booking window at once.
TBookingVehicleRegion::TLockRight& TBookingVehicleRegion::LockRight()
{
    static TLockRight right = [](const QString& ABookingNo) {
        TdmSecurity* security = GetSecurity();
        // Without a security module the right is refused, so the row cannot be locked or unlocked
        // through the box.
        if (!security)
            return false;
        const QString site = TdmSecurity::CurrentSite()();
        return security->CheckSecurityItem(
            QStringLiteral("frmBooking.LockVehicle"), site, QStringLiteral("Lock Vehicle"), QStringLiteral("Booking"),
            ABookingNo, site, false, false, false, QStringLiteral("Booking/Rental :"), QStringLiteral("Lock Vehicle"));
    };
    return right;
}

// The window owns the region as its QObject parent. The booking pointer is taken once here, so the
// window must already have its booking module when it creates the region.
TBookingVehicleRegion::TBookingVehicleRegion(TBookingWindow* AWindow)
    : QObject(AWindow), m_window(AWindow), m_booking(AWindow->Booking())
{}

// Works on the given state alone and touches no control or dataset, so each rule can be checked
// with plain values. Whatever is not set here stays false and is therefore not offered.
TBookingVehicleRegion::TOffer TBookingVehicleRegion::Offer(const TState& AState)
{
    TOffer offer;
    // Before the hire exactly one of these two is offered: a booking placed with a supplier takes
    // a brokered vehicle, any other one a vehicle from the search.
    offer.SelectVehicle = AState.PreHire && !AState.PlacedWithSupplier;
    offer.NewBrokeredVehicle = AState.PreHire && AState.PlacedWithSupplier;
    offer.PerformPlannedChangeover = AState.HasPlannedChangeover && AState.DuringHire;
    offer.CancelPlannedChangeover = offer.PerformPlannedChangeover;
    // A planned changeover has to be performed or cancelled before another can be started: during
    // the hire the tab shows either those two buttons or this one.
    offer.NewChangeover = AState.DuringHire && !AState.HasPlannedChangeover;
    // True when a later row follows the focused one. With two rows, focus on SeqNo 1 gives 1 < 2
    // and offers the check-in; focus on SeqNo 2 does not.
    offer.CheckInChangeover = AState.FocusedSeqNo < AState.RowCount;
    // Before the hire the sites are chosen in place; a transfer moves a hire under way.
    if ((AState.CResBooking && AState.CResSite && AState.Central) || AState.PreHire) {
        // Returning here leaves Transfer false, so editable site lists and the transfer button are
        // never offered together.
        offer.SitesEditable = true;
        return offer;
    }
    // During the hire a central-reservation booking can be transferred only from a
    // central-reservation site, unless it is a KTN account booking. With CResBooking true and both
    // CResSite and KtnAccountBooking false, nothing is offered.
    offer.Transfer = AState.DuringHire && (!AState.CResBooking || AState.CResSite || AState.KtnAccountBooking);
    return offer;
}

// Creates the controls, places them and then connects them. The tab must already have a box
// layout, since the new part is added only to one of that kind.
void TBookingVehicleRegion::Build(QWidget* ATab)
{
    const auto button = [ATab](const char* AName, const QString& ACaption) { return NewButton(ATab, AName, ACaption); };
    btnVehicleDetails = button("btnVehicleDetails", QStringLiteral("Vehicle Details"));
    btnSelectVehicle = button("btnSelectVehicle", QStringLiteral("Select Vehicle"));
    btnNewBrokeredVehicle = button("btnNewBrokeredVehicle", QStringLiteral("New Brokered Vehicle"));
    btnNewChangeover = button("btnNewChangeover", QStringLiteral("New Change Over"));
    rzbtnBookVehicle = button("rzbtnBookVehicle", QStringLiteral("Check In Changeover"));
    btnPerformPlannedChangeover = button("btnPerformPlannedChangeover", QStringLiteral("Perform Planned Changeover"));
    btnCancelPlannedChangeover = button("btnCancelPlannedChangeover", QStringLiteral("Cancel Last Planned Changeover"));
    btnTransfer = button("btnTransfer", QStringLiteral("Transfer"));
    // Offered once the row has a vehicle (UpdateVehicleTab).
    btnVehicleDetails->setEnabled(false);
    // The guard fetches LockRight() and the booking number each time it runs, so a right replaced
    // after the tab was built still takes effect.
    chkLock = new TGuardedDBCheckBox(ATab, [this](bool) { return LockRight()(m_booking->GetBookingNo()); });
    chkLock->setObjectName(QStringLiteral("chkLock"));
    chkLock->setText(QStringLiteral("Lock"));
    chkLock->SetDataSource(m_window->dsVehicles);
    chkLock->SetDataField(QStringLiteral("Lock Allocated Reg No"));
    auto* actions = new QVBoxLayout();
    for (QWidget* b : std::initializer_list<QWidget*>{
             chkLock, btnVehicleDetails, btnSelectVehicle, btnNewBrokeredVehicle, btnNewChangeover, rzbtnBookVehicle,
             btnPerformPlannedChangeover, btnCancelPlannedChangeover, btnTransfer})
        actions->addWidget(b);
    actions->addStretch();

    TDataSource* rows = m_window->dsVehicles;
    TAddressPanel panel;
    QHBoxLayout* addresses = BuildAddressPanel(ATab, m_window, QString(), panel);
    // The panel struct is local to this method, so its pointers are kept in the members;
    // UpdateVehicleTab needs the two lookup buttons later.
    gbDelivery = panel.Delivery;
    gbCollection = panel.Collection;
    btnDeliveryPostcode = panel.DeliveryLookup;
    btnCollectionPostcode = panel.CollectionLookup;
    btnCopyDeliveryToCollection = panel.CopyToCollection;
    btnCopyCollectionToDelivery = panel.CopyToDelivery;

    auto* lower = new QHBoxLayout();
    lower->addLayout(actions);
    lower->addLayout(addresses, 1);
    if (auto* tab = qobject_cast<QBoxLayout*>(ATab->layout()))
        tab->addLayout(lower);

    connect(btnVehicleDetails, &TQuorvelButton::Click, this, [this] { Run(&TBookingVehicleRegion::VehicleDetails); });
    connect(btnSelectVehicle, &TQuorvelButton::Click, this, [this] { Run(&TBookingVehicleRegion::SelectVehicle); });
    connect(btnNewBrokeredVehicle, &TQuorvelButton::Click, this,
            [this] { Run(&TBookingVehicleRegion::NewBrokeredVehicle); });
    connect(btnNewChangeover, &TQuorvelButton::Click, this, [this] { Run(&TBookingVehicleRegion::NewChangeover); });
    connect(rzbtnBookVehicle, &TQuorvelButton::Click, this, [this] { Run(&TBookingVehicleRegion::CheckInChangeover); });
    connect(btnPerformPlannedChangeover, &TQuorvelButton::Click, this,
            [this] { Run(&TBookingVehicleRegion::PerformPlannedChangeover); });
    connect(btnCancelPlannedChangeover, &TQuorvelButton::Click, this,
            [this] { Run(&TBookingVehicleRegion::CancelPlannedChangeover); });
    connect(btnTransfer, &TQuorvelButton::Click, this, [this] { Run(&TBookingVehicleRegion::Transfer); });
    // clicked comes from the user's press and not from setChecked, so moving to a row with another
    // lock state does not run LockChanged. This path skips Run, which is why LockChanged refreshes
    // the tab itself.
    connect(chkLock, &QCheckBox::clicked, this, [this] { ShowingFailure([this] { LockChanged(); }); });
    // The focused row decides the changeover check-in.
    connect(rows, &TDataSource::DataChange, this, [this](TField*) { UpdateVehicleTab(); });
}

// Uses nothing of a region instance, so another tab can have its own panel under a different
// prefix. The returned layout has no parent yet: the caller has to add it to one.
QHBoxLayout* TBookingVehicleRegion::BuildAddressPanel(QWidget* ATab, TBookingWindow* AWindow, const QString& APrefix,
                                                      TAddressPanel& APanel)
{
    TDataSource* rows = AWindow->dsVehicles;
    TCSBOOKING* booking = AWindow->Booking();
    // Puts the prefix between kind and part: kind "ded", prefix "X" and part
    // "DELIVERY_ADDRESS_TOWN" give "dedXDELIVERY_ADDRESS_TOWN". The result is a temporary, so
    // constData() may be used only within the same call expression.
    const auto name = [&APrefix](const QString& AKind, const QString& APart) {
        return (AKind + APrefix + APart).toLatin1();
    };
    // Builds one address group and hands its lookup button back through ALookup. The notes field
    // is passed separately because its name does not follow the address prefix: the edit named
    // with DELIVERY_ADDRESS_NOTES is bound to "Delivery Comments".
    const auto address = [&](const QString& ACaption, const QString& AFieldPrefix, const QString& ANotes,
                             TQuorvelButton*& ALookup) {
        auto* box = new QGroupBox(ACaption, ATab);
        auto* form = new QFormLayout(box);
        // Captions and fields are paired by index, so both lists must keep the same length and
        // order.
        const QStringList captions = {QStringLiteral("Line 1"), QStringLiteral("Line 2"), QStringLiteral("Town"),
                                      QStringLiteral("County")};
        const QStringList fields = {QStringLiteral("LINE_1"), QStringLiteral("LINE_2"), QStringLiteral("TOWN"),
                                    QStringLiteral("COUNTY")};
        for (int i = 0; i < captions.size(); ++i)
            form->addRow(captions[i], BoundEdit(box, name(QStringLiteral("ded"), AFieldPrefix + fields[i]).constData(),
                                                rows, AFieldPrefix + fields[i], false));
        auto* postcode = new QHBoxLayout();
        postcode->addWidget(
            BoundEdit(box, name(QStringLiteral("ded"), AFieldPrefix + QStringLiteral("POSTCODE")).constData(), rows,
                      AFieldPrefix + QStringLiteral("POSTCODE"), false));
        // The button's name takes the first word of the caption: "Delivery Details" gives
        // "btnDeliveryPostcode". Rewording a caption's first word would rename the button.
        ALookup = NewButton(
            box, name(QStringLiteral("btn"), ACaption.section(u' ', 0, 0) + QStringLiteral("Postcode")).constData(),
            QStringLiteral("..."));
        postcode->addWidget(ALookup);
        form->addRow(QStringLiteral("Postcode"), postcode);
        form->addRow(QStringLiteral("Notes"),
                     BoundEdit(box, name(QStringLiteral("ded"), AFieldPrefix + QStringLiteral("NOTES")).constData(),
                               rows, ANotes, false));
        return box;
    };
    APanel.Delivery = address(QStringLiteral("Delivery Details"), QStringLiteral("DELIVERY_ADDRESS_"),
                              QStringLiteral("Delivery Comments"), APanel.DeliveryLookup);
    APanel.Collection = address(QStringLiteral("Collection Details"), QStringLiteral("COLLECTION_ADDRESS_"),
                                QStringLiteral("Collection Comments"), APanel.CollectionLookup);
    APanel.CopyToCollection =
        NewButton(ATab, name(QStringLiteral("btn"), QStringLiteral("CopyDeliveryToCollection")).constData(),
                  QStringLiteral(">>"));
    APanel.CopyToCollection->setToolTip(QStringLiteral("Copy Delivery to Collection"));
    APanel.CopyToDelivery =
        NewButton(ATab, name(QStringLiteral("btn"), QStringLiteral("CopyCollectionToDelivery")).constData(),
                  QStringLiteral("<<"));
    APanel.CopyToDelivery->setToolTip(QStringLiteral("Copy Collection to Delivery"));
    auto* copies = new QVBoxLayout();
    copies->addStretch();
    copies->addWidget(APanel.CopyToCollection);
    copies->addWidget(APanel.CopyToDelivery);
    copies->addStretch();
    auto* panel = new QHBoxLayout();
    panel->addWidget(APanel.Delivery);
    panel->addLayout(copies);
    panel->addWidget(APanel.Collection);
    // The button is also the connection's receiver, so the link ends with it. The booking is
    // captured as a plain pointer and must outlive the button. A failure is shown, but no state
    // pass follows here.
    const auto wire = [booking](TQuorvelButton* AButton, void (TCSBOOKING::*AAction)()) {
        QObject::connect(AButton, &TQuorvelButton::Click, AButton,
                         [booking, AAction] { ShowingFailure([&] { (booking->*AAction)(); }); });
    };
    wire(APanel.CopyToCollection, &TCSBOOKING::CopyDeliveryToCollection);
    wire(APanel.CopyToDelivery, &TCSBOOKING::CopyCollectionToDelivery);
    wire(APanel.DeliveryLookup, &TCSBOOKING::LookupDeliveryPostcode);
    wire(APanel.CollectionLookup, &TCSBOOKING::LookupCollectionPostcode);
    return panel;
}

TBookingVehicleRegion::TState TBookingVehicleRegion::CurrentState()
{
    TState state;
    state.PreHire = m_booking->GetStatusIsPreHire();
    state.DuringHire = m_booking->GetStatusIsDuringHire();
    state.PlacedWithSupplier = FieldText(m_booking->qryBooking(), QStringLiteral("CResAssignStatus")).trimmed() == u"B";
    // This walks the vehicle rows and moves the focus back afterwards, which raises DataChange
    // again; UpdateVehicleTab guards itself against that.
    state.HasPlannedChangeover = m_booking->GetHasPlannedChangeover();
    TMWClientQuery* rows = m_booking->qryBookVehicle();
    state.RowCount = rows->Active() ? rows->RecordCount() : 0;
    state.FocusedSeqNo = FieldInt(rows, QStringLiteral("SeqNo"));
    // With no row to focus, the number is set equal to the count, so Offer's "less than" test
    // fails and no changeover check-in is offered.
    if (!HasRows(rows))
        state.FocusedSeqNo = state.RowCount;
    state.Central = m_booking->GetStatusIsCentral();
    state.CResBooking = m_booking->GetIsCResBooking();
    TGlobalCC* cache = GlobalCC();
    // Without the global cache the site counts as an ordinary one.
    state.CResSite = cache && cache->ThisSiteIsCRes();
    state.KtnAccountBooking = m_booking->GetIsKtnAccountBooking();
    return state;
}

void TBookingVehicleRegion::UpdateVehicleTab()
{
    // The vehicle rows close and reopen while the engine refreshes them, and reading the planned
    // changeovers walks the rows, which would post a row the engine is still writing: the tab
    // follows once the rows are back and at rest.
    TDataSet* rows = m_booking->qryBookVehicle();
    // Looking for a planned changeover walks the rows and tells the tab again when it puts the
    // focus back: that news is this pass itself.
    if (m_updatingTab)
        return;
    // The flag is restored on every way out, including the early return below and an exception, so
    // a failed pass cannot block later ones.
    const QScopedValueRollback<bool> updating(m_updatingTab, true);
    if (!btnSelectVehicle || m_booking->Reloading || !m_booking->qryBooking()->Active() || !rows->Active()
        || rows->State() == dsEdit || rows->State() == dsInsert)
        return;
    const TOffer offer = Offer(CurrentState());
    // Each button is hidden and disabled by the same flag. A new action needs its flag in TOffer
    // and a line here.
    const std::pair<TQuorvelButton*, bool> shown[] = {{btnSelectVehicle, offer.SelectVehicle},
                                                      {btnNewBrokeredVehicle, offer.NewBrokeredVehicle},
                                                      {btnNewChangeover, offer.NewChangeover},
                                                      {rzbtnBookVehicle, offer.CheckInChangeover},
                                                      {btnPerformPlannedChangeover, offer.PerformPlannedChangeover},
                                                      {btnCancelPlannedChangeover, offer.CancelPlannedChangeover}};
    for (const auto& [button, visible] : shown) {
        button->setVisible(visible);
        button->setEnabled(visible);
    }
    for (TQuorvelButton* lookup : {btnDeliveryPostcode, btnCollectionPostcode})
        lookup->setEnabled(true);
    // A row alone is not enough: a blank or all-space registration leaves the button disabled.
    btnVehicleDetails->setEnabled(HasRows(rows)
                                  && !FieldText(rows, QStringLiteral("RegistrationNo")).trimmed().isEmpty());
}

void TBookingVehicleRegion::VehicleDetails()
{
    m_booking->ShowVehicleDetails();
}

// Separate from the tab pass because the site lists belong to the window. It reads the state
// afresh and waits until Build has run and the booking is open and not reloading.
void TBookingVehicleRegion::UpdateSiteGroup()
{
    if (!btnTransfer || m_booking->Reloading || !m_booking->qryBooking()->Active())
        return;
    const TOffer offer = Offer(CurrentState());
    m_window->cbPickupSite->SetReadOnly(!offer.SitesEditable);
    m_window->cbReturnSite->SetReadOnly(!offer.SitesEditable);
    btnTransfer->setVisible(offer.Transfer);
    btnTransfer->setEnabled(offer.Transfer);
}

// The failure is dealt with inside ShowingFailure, so the window's state pass also follows an
// action that failed halfway and the controls show what the booking really holds.
void TBookingVehicleRegion::Run(void (TBookingVehicleRegion::*AAction)())
{
    ShowingFailure([&] { (this->*AAction)(); });
    m_window->DoAllUI();
}

void TBookingVehicleRegion::SelectVehicle()
{
    // The lock field holds -1 when set. The exception ends the action before the search opens, and
    // Run shows its text to the user.
    if (FieldInt(m_booking->qryBookVehicle(), QStringLiteral("Lock Allocated Reg No")) == -1)
        throw Exception(LockedText);
    IBookingScreens::TVehicleSearchResult chosen;
    m_booking->SelectVehicle(chosen);
    // A blank registration means no vehicle was chosen, and the row keeps the one it has.
    if (!chosen.RegistrationNo.trimmed().isEmpty())
        m_booking->AssignVehicle(chosen);
}

void TBookingVehicleRegion::NewChangeover()
{
    // The question is asked only for a booking with delivery or collection. Answering no still
    // creates the changeover, just without the copied details.
    const bool copy =
        m_booking->GetIsDeliveryOrCollection() && MessageDlg(CopyCollectionQuestion, mtConfirmation, mbYesNo) == mrYes;
    m_booking->NewVehicleChangeover(copy);
}

void TBookingVehicleRegion::CheckInChangeover()
{
    m_booking->ShowChangeoverDetails();
}
void TBookingVehicleRegion::PerformPlannedChangeover()
{
    m_booking->PerformPlannedChangeover();
}
void TBookingVehicleRegion::CancelPlannedChangeover()
{
    m_booking->CancelPlannedChangeover();
}

void TBookingVehicleRegion::Transfer()
{
    // The status is read when the button is pressed, not taken from the last state pass.
    if (m_booking->GetStatusIsPreHire())
        m_booking->DoPreHireTransfer();
    else
        m_booking->DoMidBkTransfer();
}

void TBookingVehicleRegion::NewBrokeredVehicle()
{
    TdmVehicleHelperBrokeredBooking::TChosenVehicle chosen;
    // The helper is a temporary that is gone after this statement; its result survives in chosen.
    // It gets the required group and the hire period from the booking.
    TdmVehicleHelperBrokeredBooking(m_booking->Vehicle())
        .CreateVehicleForBrokeredBooking(m_booking->GetRequiredGroup(), chosen, m_booking->GetPickupDateTime(),
                                         m_booking->GetReturnDateTime());
    if (chosen.RegistrationNo.trimmed().isEmpty())
        return;
    m_booking->AssignVehicle({chosen.RegistrationNo, chosen.CurrentRegistrationNo});
}

// Runs after the box has changed the field, so the row already holds the new lock state.
void TBookingVehicleRegion::LockChanged()
{
    TMWClientQuery* row = m_booking->qryBookVehicle();
    // Comes before the post so that a default reason is saved together with the lock.
    m_booking->SetLockReasonDefault(FieldInt(row, QStringLiteral("Lock Allocated Reg No")) == -1);
    TCSBOOKING::PostIfEditing(row);
    UpdateVehicleTab();
}
