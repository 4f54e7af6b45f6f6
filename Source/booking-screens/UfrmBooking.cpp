/*
 * Builds and runs the main booking window, whose controls are bound to the datasets of one
 * TCSBOOKING while that module does the business work. The constructor makes the data sources,
 * then the groups and tabs bound to them, then the regions that work on those controls. FormShow
 * fills in the unbound texts and connects the commands; from then on a button calls the booking or
 * a region and its handler refreshes what may have changed. DoAllUI is the shared pass that
 * enables controls from the booking's state. Times, balance and split totals are unbound, so they
 * change only when their own methods are called.
 */
#include "Source/booking-screens/UfrmBooking.h"
#include "Source/booking/uBookingCommands.h"
#include "Source/booking/IBookingAuditHistory.h"

#include "vcl/FormatSettings.h"

#include "ClientCommon/uCreditNoteRight.h"
#include "ClientCommon/uGlobalCC.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/booking-screens/uBookingBillingEvents.h"
#include "Source/booking-screens/uBookingClientRegion.h"
#include "Source/booking-screens/uBookingDatesRegion.h"
#include "Source/booking-screens/uBookingInsuranceRegion.h"
#include "Source/booking-screens/uBookingInvoicesGrid.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking-screens/uBookingVehicleRegion.h"
#include "Source/booking-screens/uVehicleRowControls.h"
#include "Source/booking/IBookingPayments.h"
#include "Source/booking/IBookingScreens.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/controls/uQuorvelDBCheckBox.h"
#include "Source/records/uNoteUIManager.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/LayoutGroups.h"
#include "ui/PageControl.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/NumberFormat.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace BookingScreenControls;

namespace {

// ShowOrderRefFailure recognises this refusal by comparing the whole message, so the text must
// stay identical to the one the booking raises.
const QString OrderRefMandatory = QStringLiteral("Order Ref is Mandatory");
// The two texts also serve as state: PhotoPanelClicked compares the label with this one to learn
// whether there is a photo to load.
const QString PhotoPresentText = QStringLiteral("Photo present\r\nClick to see photo");
const QString PhotoNotPresentText = QStringLiteral("Photo not present");

TDBDateTimeEdit* DateEdit(QWidget* AParent, const char* AName, TDataSource* ASource, const char* AField)
{
    auto* e = new TDBDateTimeEdit(AParent, dtkDate);
    e->setObjectName(QString::fromLatin1(AName));
    e->SetDataSource(ASource);
    e->SetDataField(QString::fromLatin1(AField));
    return e;
}

// Unlike the date edits, these boxes have no data source. ShowTimes fills them, and has to run
// again whenever the times behind them change.
QLineEdit* TimeEdit(QWidget* AParent, const char* AName)
{
    auto* e = new QLineEdit(AParent);
    e->setObjectName(QString::fromLatin1(AName));
    e->setMaximumWidth(60);
    return e;
}

TDBCheckBox* Check(QWidget* AParent, const char* AName, const QString& ACaption, TDataSource* ASource,
                   const char* AField)
{
    auto* c = new TQuorvelDBCheckBox(AParent);
    c->setObjectName(QString::fromLatin1(AName));
    c->setText(ACaption);
    c->SetDataSource(ASource);
    c->SetDataField(QString::fromLatin1(AField));
    return c;
}

// The row stores the site's ID while the list shows its name: the key field and list field belong
// to the site table, the data field to the row being edited.
TDBLookupComboBox* SiteList(QWidget* AParent, const char* AName, TDataSource* ASites, TDataSource* ARows,
                            const char* AField)
{
    auto* combo = new TDBLookupComboBox(AParent);
    combo->setObjectName(QString::fromLatin1(AName));
    combo->SetListSource(ASites);
    combo->SetKeyField(QStringLiteral("Site ID"));
    combo->SetListField(QStringLiteral("Site Name"));
    combo->SetDataSource(ARows);
    combo->SetDataField(QString::fromLatin1(AField));
    return combo;
}

// Installs the layout on the page as well as returning it. A widget holds one layout, so call it
// once per page and keep the result if more is to be added.
QVBoxLayout* PageLayout(QWidget* APage)
{
    auto* l = new QVBoxLayout(APage);
    l->setContentsMargins(4, 4, 4, 4);
    return l;
}

} // namespace

TfrmBooking::TfrmBooking(TCSBOOKING* ABooking, QWidget* AParent) : TBookingWindow(ABooking, AParent)
{
    // Checked before the first dataset is requested, since the code below uses the booking without
    // further tests.
    if (!ABooking)
        throw Exception(QStringLiteral("The booking window needs an open booking"));
    setObjectName(QStringLiteral("frmBooking"));
    m_baseCaption = QStringLiteral("Booking/Rental");
    SetCaption(m_baseCaption);

    TCSBOOKING* b = Booking();
    // There may be no client cache. The site and group sources are then created without a dataset,
    // so the controls can still be bound to them.
    TGlobalCC* cache = GlobalCC();
    // The sources must exist before the Build methods run, because each bound control is handed
    // its source's pointer at creation.
    dsBooking = Source(this, "dsBooking", b->qryBooking());
    dsClient = Source(this, "dsClient", b->qryBKClient());
    dsBKPayments = Source(this, "dsBKPayments", b->qryBKPayments());
    dsVehicles = Source(this, "dsVehicles", b->qryBookVehicle());
    dsPayments = Source(this, "dsPayments", b->memPayments());
    dsDeposits = Source(this, "dsDeposits", b->memDeposits());
    dsDrivers = Source(this, "dsDrivers", b->qryAddDrvList());
    dsBkInsurance = Source(this, "dsBkInsurance", b->qryDispBKIns());
    dsInvoices = Source(this, "dsInvoices", b->qInvoices());
    dsExtensions = Source(this, "dsExtensions", b->qryBKExtension());
    // This layout lists archived sites and groups too.
    dsSites = Source(this, "dsSites", cache ? cache->mtSite : nullptr);
    dsGroup = Source(this, "dsGroup", cache ? cache->mtGroup : nullptr);
    dsBKClientPhoto = Source(this, "dsBKClientPhoto", b->memClientPhoto());
    dsVISHistory = Source(this, "dsVISHistory", nullptr);
    dsInsuranceHistory = Source(this, "dsInsuranceHistory", nullptr);

    QWidget* content = nullptr;
    QGridLayout* grid = BuildScrollingRegions(content);

    BuildClient();
    BuildClientRequirements();
    BuildBooking();
    BuildCharges();
    BuildVehicles();
    BuildPayments();
    BuildTabs();
    BuildButtons();
    grid->addWidget(gbClient, 0, 0);
    grid->addWidget(gbClientRequirements, 0, 1);
    grid->addWidget(gbBooking, 0, 2);
    grid->addWidget(gbCharges, 1, 0);
    grid->addWidget(gbVehicles, 1, 1);
    grid->addWidget(gbPayments, 1, 2);
    // The tab control spans all three columns under the two rows of groups. Its row alone is given
    // stretch, so spare height goes to the tabs, while the columns share the width equally.
    grid->addWidget(pgeMisc, 2, 0, 1, 3);
    grid->setRowStretch(2, 1);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);

    // The regions over this layout's controls.
    DatesRegion();
    ClientRegion();
    VehicleRegion();
    // BuildTabs leaves the insurance page empty, and the region creates its contents here, so the
    // page has to exist by now.
    InsuranceRegion()->Build(tsInsurance);
    m_billingEvents = new TBookingBillingEvents(b, tvBillingEvents, btnViewBillingEvent, this);
    // Lets the billing events save through the window's own validation and learn from the result
    // whether the booking was really saved.
    m_billingEvents->SaveBooking = [this] { return ValidateAndSaveBooking(); };
    // The booking number and client are read when an invoice is made, not when the window is
    // built, so a number given by a later save is used.
    m_billingEvents->CreateInvoice = [b](int AType, const QString& AEventID) {
        return TUIManagerRegistry::Require<IBookingPayments>()->CreateNewInvoice(AType, b->GetBookingNo(),
                                                                                 b->GetTrimmedClientNo(), AEventID);
    };
    // Connected after BuildTabs has chosen its starting page, so that choice does not trigger a
    // load while the window is still being put together.
    connect(pgeMisc, &TPageControl::Changed, this, &TfrmBooking::TabChanged);
    // The focused vehicle row's moments, once the grid has moved to another row.
    connect(dsVehicles, &TDataSource::DataChange, this, [this](TField* AField) {
        // A null field means the record as a whole may have changed, while an edit of one field
        // names that field. Comparing SeqNo as well keeps a repeated notice for the same row from
        // overwriting a time the user is typing.
        if (!AField && FieldInt(Booking()->qryBookVehicle(), QStringLiteral("SeqNo")) != m_shownSeqNo)
            ShowTimes();
    });

    // "Recalc !" shows once the show has read the booking's own pending flag.
    btnRecalc->setVisible(false);

    // The command row was not added to the grid above; it is handed over here instead, before the
    // window is fitted to the screen.
    PinCommands({gbButtons});
    FitToScreen();
}

TfrmBooking::~TfrmBooking() = default;

// Buttons start disabled and are enabled by the state pass, so a new button stays grey until one
// of the Update methods, or a region, turns it on.
TQuorvelButton* TfrmBooking::Button(QWidget* AParent, const char* AName, const QString& ACaption)
{
    TQuorvelButton* b = NewButton(AParent, AName, ACaption);
    b->setEnabled(false);
    return b;
}

// The caption is the start of a sentence: "The invoice list" becomes the tooltip "The invoice list
// is not available yet".
void TfrmBooking::NotAvailable(TQuorvelButton* AButton, const QString& AWhat)
{
    AButton->setEnabled(false);
    AButton->setToolTip(AWhat + QStringLiteral(" is not available yet"));
}

// ---------------------------------------------------------------- building

void TfrmBooking::BuildClient()
{
    gbClient = new TLayoutGroup(this, QStringLiteral("Client"), Qt::Vertical);
    gbClient->setObjectName(QStringLiteral("gbClient"));
    lcgClient = gbClient;
    edtClientName = new QLineEdit(this);
    edtClientName->setObjectName(QStringLiteral("edtClientName"));
    // FormShow passes the same number to MarkTaggedMandatoryFields, so this property is what makes
    // the name one of the marked fields.
    edtClientName->setProperty("Tag", 1);
    edtClientName->setToolTip(QStringLiteral("Type the client's name and press Enter to search"));
    gbClient->AddItem(edtClientName, QStringLiteral("Name"));
    dedAddress1 = BoundEdit(this, "dedAddress1", dsClient, QStringLiteral("Contact Address1"), true);
    dedAccountNo = BoundEdit(this, "dedAccountNo", dsClient, QStringLiteral("Account No"), true);
    dedOwnRate = BoundEdit(this, "dedOwnRate", dsClient, QStringLiteral("Tariff Rate"), true);
    gbClient->AddItem(dedAddress1, QStringLiteral("Address 1"));
    TLayoutGroup* account = gbClient->AddGroup(QString(), Qt::Horizontal);
    account->AddItem(dedAccountNo, QStringLiteral("Acc. No"));
    account->AddItem(dedOwnRate, QStringLiteral("Own Rate"));
    TLayoutGroup* buttons = gbClient->AddGroup(QString(), Qt::Horizontal);
    btnClientDetails = Button(this, "btnClientDetails", QStringLiteral("Details"));
    btnNewPersonal = Button(this, "btnNewPersonal", QStringLiteral("N.P."));
    btnNewPersonal->setToolTip(QStringLiteral("New private client"));
    btnNewCompany = Button(this, "btnNewCompany", QStringLiteral("N.C."));
    btnNewCompany->setToolTip(QStringLiteral("New company client"));
    btnBadRisk = Button(this, "btnBadRisk", QStringLiteral("Bad Risk"));
    for (QWidget* w : {btnClientDetails, btnNewPersonal, btnNewCompany})
        buttons->AddItem(w);
    TLayoutGroup* badRisk = gbClient->AddGroup(QString(), Qt::Horizontal);
    badRisk->AddItem(btnBadRisk);
    edtBadRisk = new QLineEdit(this);
    edtBadRisk->setObjectName(QStringLiteral("edtBadRisk"));
    edtBadRisk->setReadOnly(true);
    // The box only reports a state set by ShowBadRisk, so the Tab key passes over it.
    edtBadRisk->setFocusPolicy(Qt::NoFocus);
    edtBadRisk->setMaximumWidth(80);
    badRisk->AddItem(edtBadRisk);

    // The photo stays behind its status panel until asked for.
    auto* photo = new QWidget(this);
    photo->setObjectName(QStringLiteral("pnlClientPhoto"));
    photo->setFixedSize(110, 80);
    imgClientPhoto = new TDBImage(photo);
    imgClientPhoto->setObjectName(QStringLiteral("imgClientPhoto"));
    imgClientPhoto->SetDataSource(dsBKClientPhoto);
    imgClientPhoto->SetDataField(QStringLiteral("Mug Shot"));
    imgClientPhoto->SetReadOnly(true);
    imgClientPhoto->setGeometry(0, 0, 110, 80);
    // The label covers the image exactly, at the same position and size, and being created later
    // it lies on top. Hiding it is all that is needed to reveal the photo.
    lblPhotoStatus = new QLabel(PhotoNotPresentText, photo);
    lblPhotoStatus->setObjectName(QStringLiteral("lblPhotoStatus"));
    lblPhotoStatus->setAlignment(Qt::AlignCenter);
    lblPhotoStatus->setWordWrap(true);
    lblPhotoStatus->setFrameShape(QFrame::Panel);
    lblPhotoStatus->setFrameShadow(QFrame::Sunken);
    // Without a filled background the image beneath would show through the label.
    lblPhotoStatus->setAutoFillBackground(true);
    lblPhotoStatus->setGeometry(0, 0, 110, 80);
    // A plain label has no click signal, so clicks are picked up in eventFilter.
    lblPhotoStatus->installEventFilter(this);
    gbClient->AddItem(photo);
}

void TfrmBooking::BuildClientRequirements()
{
    gbClientRequirements = new TLayoutGroup(this, QStringLiteral("Client Requirements"), Qt::Vertical);
    gbClientRequirements->setObjectName(QStringLiteral("gbClientRequirements"));
    lcgClientRequirements = gbClientRequirements;
    // The charge dates belong to the booking, but pick-up and return belong to the current vehicle
    // row and change when another row gets the focus.
    dedChargeFrom = DateEdit(this, "dedChargeFrom", dsBooking, "Required CO Date");
    dedChargeTo = DateEdit(this, "dedChargeTo", dsBooking, "Required CI Date");
    dedPickUp = DateEdit(this, "dedPickUp", dsVehicles, "PUDate");
    dedReturn = DateEdit(this, "dedReturn", dsVehicles, "ReturnDate");
    edtChargeFromTime = TimeEdit(this, "edtChargeFromTime");
    edtChargeToTime = TimeEdit(this, "edtChargeToTime");
    edtPickUpTime = TimeEdit(this, "edtPickUpTime");
    edtReturnTime = TimeEdit(this, "edtReturnTime");
    auto* dates = new QWidget(this);
    auto* table = new QGridLayout(dates);
    table->setContentsMargins(0, 0, 0, 0);
    table->addWidget(new QLabel(QStringLiteral("Date"), dates), 0, 1);
    table->addWidget(new QLabel(QStringLiteral("Time"), dates), 0, 2);
    // Pairs each caption with its date and time edit. The loop places them in rows 1 to 4, below
    // the headings in row 0.
    const std::pair<const char*, std::pair<QWidget*, QWidget*>> rows[] = {
        {"Charge From", {dedChargeFrom, edtChargeFromTime}},
        {"Charge To", {dedChargeTo, edtChargeToTime}},
        {"Pick Up", {dedPickUp, edtPickUpTime}},
        {"Return", {dedReturn, edtReturnTime}}};
    int r = 1;
    for (const auto& [caption, edits] : rows) {
        table->addWidget(new QLabel(QString::fromLatin1(caption), dates), r, 0);
        table->addWidget(edits.first, r, 1);
        table->addWidget(edits.second, r, 2);
        ++r;
    }
    // The group's rules reach the edits through the table that holds them.
    gbClientRequirements->AddItem(dates);
    edNoOfDays = new QLineEdit(this);
    edNoOfDays->setObjectName(QStringLiteral("edNoOfDays"));
    edNoOfDays->setMaximumWidth(60);
    edNoOfDays->setToolTip(QStringLiteral("Days, or a number followed by D, W or M"));
    dedExpectedMileage = BoundEdit(this, "dedExpectedMileage", dsVehicles, QStringLiteral("Expected Mileage"), false);
    dedMileageAllowance =
        BoundEdit(this, "dedMileageAllowance", dsBooking, QStringLiteral("MILEAGE_ALLOWANCE_DISPLAY"), true);
    TLayoutGroup* days = gbClientRequirements->AddGroup(QString(), Qt::Horizontal);
    days->AddItem(edNoOfDays, QStringLiteral("Actual No. of Days"));
    // The layout items are kept because FormShow hides them on a courtesy system, and hiding the
    // item takes its caption away with the edit.
    m_liExpectedMiles = days->AddItem(dedExpectedMileage, QStringLiteral("Expected Miles"));
    m_liMileageAllowance = gbClientRequirements->AddItem(dedMileageAllowance, QStringLiteral("Mileage Allowance"));
    chkPossibleExtension =
        Check(this, "chkPossibleExtension", QStringLiteral("Possible Extension"), dsVehicles, "Possible Extension");
    chkUseGraceDays = Check(this, "chkUseGraceDays", QStringLiteral("Use Grace Days"), dsBooking, "USE_GRACE_DAYS");
    btnEditPickupReturn = Button(this, "btnEditPickupReturn", QStringLiteral("Edit Pickup && Return"));
    TLayoutGroup* flags = gbClientRequirements->AddGroup(QString(), Qt::Horizontal);
    flags->AddItem(chkPossibleExtension);
    flags->AddItem(chkUseGraceDays);
    flags->AddItem(btnEditPickupReturn);
}

void TfrmBooking::BuildBooking()
{
    gbBooking = new TLayoutGroup(this, QStringLiteral("Booking"), Qt::Vertical);
    gbBooking->setObjectName(QStringLiteral("gbBooking"));
    dedBookingNo = BoundEdit(this, "dedBookingNo", dsBooking, QStringLiteral("Booking No"), true);
    dedRentalNo = BoundEdit(this, "dedRentalNo", dsBooking, QStringLiteral("Rental No"), true);
    dedSource = BoundEdit(this, "dedSource", dsBooking, QStringLiteral("SourceName"), true);
    dedStatus = BoundEdit(this, "dedStatus", dsBooking, QStringLiteral("Status"), true);
    gbBooking->AddItem(dedBookingNo, QStringLiteral("Booking No."));
    gbBooking->AddItem(dedRentalNo, QStringLiteral("Rental No."));
    gbBooking->AddItem(dedSource, QStringLiteral("Source"));
    gbBooking->AddItem(dedStatus, QStringLiteral("Status"));
    mmMemo = new TDBMemo(this);
    mmMemo->setObjectName(QStringLiteral("mmMemo"));
    mmMemo->SetDataSource(dsBooking);
    mmMemo->SetDataField(QStringLiteral("Comments"));
    mmMemo->setMaximumHeight(48);
    gbBooking->AddItem(mmMemo, QStringLiteral("Memo"));
    TLayoutGroup* notes = gbBooking->AddGroup(QString(), Qt::Horizontal);
    btnViewHistory = Button(this, "btnViewHistory", QStringLiteral("View History"));
    btnViewNotes = Button(this, "btnViewNotes", QStringLiteral("View Notes"));
    btnNewNote = Button(this, "btnNewNote", QStringLiteral("New Note"));
    for (QWidget* w : {btnViewHistory, btnViewNotes, btnNewNote})
        notes->AddItem(w);
    btnNewNote->setToolTip(QStringLiteral("Notes are added from View Notes"));
    dckRetailClient = Check(this, "dckRetailClient", QStringLiteral("Pass Control To Site"), dsBooking, "RetailClient");
    dckVOR = Check(this, "dckVOR", QStringLiteral("Exclude from Utilisation"), dsBooking, "VOR");
    dedGraceMinutes = BoundEdit(this, "dedGraceMinutes", dsBooking, QStringLiteral("GRACE_MINUTES"), false);
    dedGraceMinutes->setMaximumWidth(60);
    TLayoutGroup* flags = gbBooking->AddGroup(QString(), Qt::Horizontal);
    flags->AddItem(dckRetailClient);
    flags->AddItem(dckVOR);
    gbBooking->AddItem(dedGraceMinutes, QStringLiteral("Grace Minutes"));
}

void TfrmBooking::BuildCharges()
{
    gbCharges = new TLayoutGroup(this, QStringLiteral("Charges"), Qt::Vertical);
    gbCharges->setObjectName(QStringLiteral("gbCharges"));
    dedDepositRequired = BoundEdit(this, "dedDepositRequired", dsBooking, QStringLiteral("Required Deposit"), false);
    dedGrossTotal = BoundEdit(this, "dedGrossTotal", dsBooking, QStringLiteral("Gross Total"), true);
    // The balance is not a field of the booking. RefreshBalance fills this box after opening the
    // payments.
    edtBalance = new QLineEdit(this);
    edtBalance->setObjectName(QStringLiteral("edtBalance"));
    edtBalance->setReadOnly(true);
    cbGroup = new TDBLookupComboBox(this);
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    cbGroup->SetListSource(dsGroup);
    // Key and list field are the same, so the text shown is also the value stored in "Required
    // Group".
    cbGroup->SetKeyField(QStringLiteral("Group"));
    cbGroup->SetListField(QStringLiteral("Group"));
    cbGroup->SetDataSource(dsBooking);
    cbGroup->SetDataField(QStringLiteral("Required Group"));
    dedChargeRate = BoundEdit(this, "dedChargeRate", dsBooking, QStringLiteral("TARIFF_RATE_NAME"), true);
    gbCharges->AddItem(dedDepositRequired, QStringLiteral("Deposit Required"));
    gbCharges->AddItem(dedGrossTotal, QStringLiteral("Gross Total"));
    gbCharges->AddItem(edtBalance, QStringLiteral("Balance"));
    gbCharges->AddItem(cbGroup, QStringLiteral("Charge Group"));
    gbCharges->AddItem(dedChargeRate, QStringLiteral("Charge Rate"));
    TLayoutGroup* buttons = gbCharges->AddGroup(QString(), Qt::Horizontal);
    btnChargeDetails = Button(this, "btnChargeDetails", QStringLiteral("Details"));
    btnRecalc = Button(this, "btnRecalc", QStringLiteral("Recalc !"));
    btnCalculator = Button(this, "btnCalculator", QStringLiteral("Calculator"));
    for (QWidget* w : {btnChargeDetails, btnRecalc, btnCalculator})
        buttons->AddItem(w);
}

void TfrmBooking::BuildVehicles()
{
    gbVehicles = new TLayoutGroup(this, QStringLiteral("Vehicle (s) Used"), Qt::Vertical);
    gbVehicles->setObjectName(QStringLiteral("gbVehicles"));
    TLayoutGroup* buttons = gbVehicles->AddGroup(QString(), Qt::Horizontal);
    TLayoutGroup* changeovers = gbVehicles->AddGroup(QString(), Qt::Horizontal);
    btnVehicleDetails = Button(this, "btnVehicleDetails", QStringLiteral("Vehicle Details"));
    NotAvailable(btnVehicleDetails, QStringLiteral("The vehicle window"));
    // The guard ignores the new state, so locking and unlocking need the same right. The booking
    // number is read at each click, because it may not exist yet when the window is built.
    dckLockVehicle = new TGuardedDBCheckBox(
        this, [this](bool) { return TBookingVehicleRegion::LockRight()(Booking()->GetBookingNo()); });
    dckLockVehicle->setObjectName(QStringLiteral("dckLockVehicle"));
    dckLockVehicle->setText(QStringLiteral("Lock Vehicle"));
    dckLockVehicle->SetDataSource(dsVehicles);
    dckLockVehicle->SetDataField(QStringLiteral("Lock Allocated Reg No"));
    btnNewChangeover = Button(this, "btnNewChangeover", QStringLiteral("New Change Over"));
    btnCheckInChangeover = Button(this, "btnCheckInChangeover", QStringLiteral("Check In ChangeOver"));
    btnSelectVehicle = Button(this, "btnSelectVehicle", QStringLiteral("Select Vehicle"));
    // The three controls are of different classes, so they are cast to a common type for the list.
    for (QWidget* w : {static_cast<QWidget*>(btnVehicleDetails), static_cast<QWidget*>(dckLockVehicle),
                       static_cast<QWidget*>(btnSelectVehicle)})
        buttons->AddItem(w);
    changeovers->AddItem(btnNewChangeover);
    changeovers->AddItem(btnCheckInChangeover);
    grdVehicles = NewGrid(
        this, "grdVehicles", dsVehicles,
        {{"RegistrationNo", "Reg No"}, {"Status", "Status"}, {"PUDate", "Pickup Date"}, {"ReturnDate", "Return Date"}});
    grdVehicles->setMinimumHeight(80);
    gbVehicles->AddItem(grdVehicles);
    TLayoutGroup* delcol = gbVehicles->AddGroup(QString(), Qt::Horizontal);
    btnDeliveryCollection = Button(this, "btnDeliveryCollection", QStringLiteral("Delivery Collection"));
    pnlDelCol = new QWidget(this);
    pnlDelCol->setObjectName(QStringLiteral("pnlDelCol"));
    auto* panel = new QHBoxLayout(pnlDelCol);
    panel->setContentsMargins(0, 0, 0, 0);
    dckCollect = Check(pnlDelCol, "dckCollect", QStringLiteral("Collect"), dsVehicles, "Collection");
    dckDeliver = Check(pnlDelCol, "dckDeliver", QStringLiteral("Deliver"), dsVehicles, "Delivery");
    panel->addWidget(dckCollect);
    panel->addWidget(dckDeliver);
    // The boxes only show the row; the addresses are edited through "Delivery Collection".
    pnlDelCol->setEnabled(false);
    delcol->AddItem(btnDeliveryCollection);
    delcol->AddItem(pnlDelCol);
}

void TfrmBooking::BuildPayments()
{
    gbPayments = new TLayoutGroup(this, QStringLiteral("Payments"), Qt::Vertical);
    gbPayments->setObjectName(QStringLiteral("gbPayments"));
    btnActionPayments = Button(this, "btnActionPayments", QStringLiteral("Action Payments"));
    gbPayments->AddItem(btnActionPayments);
    grdPayments = NewGrid(this, "grdPayments", dsPayments,
                          {{"Method of Payment", "Method"}, {"Payment Date", "Date"}, {"Payment", "Payment"}});
    grdDeposits = NewGrid(this, "grdDeposits", dsDeposits, {{"Method of Payment", "Method"}, {"Payment", "Payment"}});
    const QString symbol = FormatSettings().CurrencyString;
    // The part before the semicolon formats positive sums and the part after it negative ones, and
    // the symbol goes into both. With a pound sign, 1234.5 shows as £1,234.50 and -1234.5 as
    // £-1,234.50.
    const QString format = QStringLiteral("%1,0.00;%1-,0.00").arg(symbol);
    for (TDataGrid* g : {grdPayments, grdDeposits}) {
        g->setMinimumHeight(70);
        // Both grids name their amount field "Payment", which is why one loop can give each its
        // own total.
        g->AddFooterSummary(QStringLiteral("Payment"), QStringLiteral("Payment"), skSum, format);
    }
    gbPayments->AddItem(grdPayments, QStringLiteral("Payments"));
    gbPayments->AddItem(grdDeposits, QStringLiteral("Deposits"));
}

void TfrmBooking::BuildTabs()
{
    // The order of the AddPage calls sets the order of the tabs. Other code reaches a page through
    // its pointer or PageIndex, so pages can be moved without touching fixed numbers.
    pgeMisc = new TPageControl(this);
    pgeMisc->setObjectName(QStringLiteral("pgeMisc"));
    tsSplitBilling = pgeMisc->AddPage(QStringLiteral("Split Billing"), QStringLiteral("tsSplitBilling"));
    tsAdditionalDrivers = pgeMisc->AddPage(QStringLiteral("Drivers"), QStringLiteral("tsDrivers"));
    tsInsurance = pgeMisc->AddPage(QStringLiteral("Ins."), QStringLiteral("tsInsurance"));
    tsOrder = pgeMisc->AddPage(QStringLiteral("Order"), QStringLiteral("tsOrder"));
    tsSite = pgeMisc->AddPage(QStringLiteral("Site"), QStringLiteral("tsSite"));
    tsBilling = pgeMisc->AddPage(QStringLiteral("Billing"), QStringLiteral("tsBilling"));
    tsInvoicing = pgeMisc->AddPage(QStringLiteral("Inv."), QStringLiteral("tsInvoicing"));
    tsExtensions = pgeMisc->AddPage(QStringLiteral("Ext. Hist."), QStringLiteral("tsExtensions"));
    tsReason = pgeMisc->AddPage(QStringLiteral("Reason"), QStringLiteral("tsReason"));
    tsCRes = pgeMisc->AddPage(QStringLiteral("CRes"), QStringLiteral("tsCRes"));
    tsKTN = pgeMisc->AddPage(QStringLiteral("KTN"), QStringLiteral("tsKTN"));

    // Split Billing: its totals come with the booking's split-billing configuration.
    auto* split = PageLayout(tsSplitBilling);
    lblSplitBilling = new QLabel(tsSplitBilling);
    lblSplitBilling->setObjectName(QStringLiteral("lblSplitBilling"));
    split->addWidget(lblSplitBilling);
    split->addStretch();

    // Drivers; the region adds its command row under the grid.
    auto* drivers = PageLayout(tsAdditionalDrivers);
    chkClientNotDriver = Check(tsAdditionalDrivers, "chkClientNotDriver", QStringLiteral("Client is not a driver!"),
                               dsBooking, "Client Not Driver");
    drivers->addWidget(chkClientNotDriver);
    grdDrivers = NewGrid(
        tsAdditionalDrivers, "grdDrivers", dsDrivers,
        {{"Name", "Surname"}, {"Name2", "Forename"}, {"DetailsRequired", "Dets. Req."}, {"PrimaryDriver", "Primary"}});
    // The lookup may find no column, so the result is tested. The box is read-only here and just
    // shows which driver is the primary one.
    if (TGridColumn* primary = grdDrivers->ColumnForField(QStringLiteral("PrimaryDriver"))) {
        primary->SetKind(gckCheckBox);
        primary->SetReadOnly(true);
    }
    drivers->addWidget(grdDrivers);

    // Order
    auto* order = new QFormLayout(tsOrder);
    dedContactPhone = BoundEdit(tsOrder, "dedContactPhone", dsBooking, QStringLiteral("Contact Telephone No"), false);
    dedContactExtension = BoundEdit(tsOrder, "dedContactExtension", dsBooking, QStringLiteral("Contact Ext No"), false);
    dedContactName = BoundEdit(tsOrder, "dedContactName", dsBooking, QStringLiteral("Contact Name"), false);
    dedOrderRef = BoundEdit(tsOrder, "dedOrderRef", dsBooking, QStringLiteral("Order Ref"), false);
    dedSecondId = BoundEdit(tsOrder, "dedSecondId", dsBooking, QStringLiteral("Second Id"), false);
    dedIdentificationDate =
        BoundEdit(tsOrder, "dedIdentificationDate", dsBooking, QStringLiteral("CLIENT_IDENTIFICATION_DATE"), false);
    auto* phone = new QHBoxLayout();
    phone->addWidget(dedContactPhone);
    phone->addWidget(new QLabel(QStringLiteral("Ext."), tsOrder));
    phone->addWidget(dedContactExtension);
    order->addRow(QStringLiteral("Phone"), phone);
    order->addRow(QStringLiteral("Contact"), dedContactName);
    order->addRow(QStringLiteral("Order Ref."), dedOrderRef);
    auto* second = new QHBoxLayout();
    second->addWidget(dedSecondId);
    second->addWidget(new QLabel(QStringLiteral("Date"), tsOrder));
    second->addWidget(dedIdentificationDate);
    order->addRow(QStringLiteral("Second Id."), second);

    // Site
    auto* site = new QFormLayout(tsSite);
    // Locations and sites are stored per vehicle row, not per booking, so this page follows the
    // row focused in the vehicle grid.
    dedCOLOC = BoundEdit(tsSite, "dedCOLOC", dsVehicles, QStringLiteral("COLOC"), false);
    dedCILOC = BoundEdit(tsSite, "dedCILOC", dsVehicles, QStringLiteral("CILOC"), false);
    cbPickupSite = SiteList(tsSite, "cbPickupSite", dsSites, dsVehicles, "PUSite");
    cbReturnSite = SiteList(tsSite, "cbReturnSite", dsSites, dsVehicles, "ReturnSite");
    btnTransfer = Button(tsSite, "btnTransfer", QStringLiteral("Transfer To Another Site"));
    site->addRow(QStringLiteral("Check Out From"), dedCOLOC);
    site->addRow(QStringLiteral("Check In To"), dedCILOC);
    site->addRow(QStringLiteral("Pickup Site"), cbPickupSite);
    site->addRow(QStringLiteral("Return Site"), cbReturnSite);
    site->addRow(btnTransfer);

    // Billing: the interim bills of the booking's schedule.
    auto* billing = PageLayout(tsBilling);
    auto* interim = new QGroupBox(QStringLiteral("Interim Bills"), tsBilling);
    auto* interimLayout = new QVBoxLayout(interim);
    tvBillingEvents = new QTreeWidget(interim);
    tvBillingEvents->setObjectName(QStringLiteral("tvBillingEvents"));
    interimLayout->addWidget(tvBillingEvents);
    auto* billingButtons = new QHBoxLayout();
    btnViewBillingEvent = Button(interim, "btnViewBillingEvent", QStringLiteral("&View"));
    btnEditBillingSchedule = Button(interim, "btnEditBillingSchedule", QStringLiteral("Edit &Billing Schedule"));
    btnShowAllBilling = Button(interim, "btnShowAllBilling", QStringLiteral("Show All"));
    NotAvailable(btnShowAllBilling, QStringLiteral("The billing list"));
    for (QWidget* w : {btnViewBillingEvent, btnEditBillingSchedule, btnShowAllBilling})
        billingButtons->addWidget(w);
    billingButtons->addStretch();
    interimLayout->addLayout(billingButtons);
    billing->addWidget(interim);

    // Inv.
    auto* invoices = PageLayout(tsInvoicing);
    grdInvoices = NewGrid(tsInvoicing, "grdInvoices", dsInvoices, {});
    // The grid was created without columns. Constructing this object over it is the step that
    // matters; the object itself ends with the method while the grid lives on.
    const TBookingInvoicesGrid columns(grdInvoices, false);
    invoices->addWidget(grdInvoices);
    auto* invoiceButtons = new QHBoxLayout();
    btnViewInvoice = Button(tsInvoicing, "btnViewInvoice", QStringLiteral("View"));
    btnShowAllInvoices = Button(tsInvoicing, "btnShowAllInvoices", QStringLiteral("Show All"));
    NotAvailable(btnShowAllInvoices, QStringLiteral("The invoice list"));
    btnNewSundryInvoice = Button(tsInvoicing, "btnNewSundryInvoice", QStringLiteral("New Sundry Invoice"));
    mnNewSundryInvoice = new QMenu(btnNewSundryInvoice);
    mnNewSundryInvoice->setObjectName(QStringLiteral("mnNewSundryInvoice"));
    // The number beside each caption is the invoice type passed on to NewSundryInvoice. Types 12
    // and 18 are the two credit notes, which the right tested below applies to.
    for (const auto& [caption, type] :
         {std::pair{"Sundry Sales Invoice", 10}, std::pair{"Sundry Credit Note", 12},
          std::pair{"Sundry Purchase Invoice", 17}, std::pair{"Sundry Purchase Credit Note", 18}}) {
        QAction* a = mnNewSundryInvoice->addAction(QString::fromLatin1(caption));
        // Copied to a plain variable because a lambda cannot portably capture a structured
        // binding.
        const int t = type;
        // The server refuses a credit note to a user without the item: none is offered.
        a->setEnabled((t != 12 && t != 18) || MayMakeCreditNotes());
        connect(a, &QAction::triggered, this, [this, t] { ShowingFailure([this, t] { NewSundryInvoice(t); }); });
    }
    // With a menu attached, a click opens the list of types instead of starting one, so the button
    // needs no command of its own.
    btnNewSundryInvoice->setMenu(mnNewSundryInvoice);
    for (QWidget* w : {btnViewInvoice, btnShowAllInvoices, btnNewSundryInvoice})
        invoiceButtons->addWidget(w);
    invoiceButtons->addStretch();
    invoices->addLayout(invoiceButtons);

    // Ext. Hist.
    grdExtensions = NewGrid(
        tsExtensions, "grdExtensions", dsExtensions,
        {{"ExtendedAtDT", "Extended At"}, {"ExtendedFromDT", "From"}, {"ExtendedToDT", "To"}, {"Notes", "Notes"}});
    PageLayout(tsExtensions)->addWidget(grdExtensions);

    // Fills a page with one bound edit per pair of caption and field. All of them edit the booking
    // row, so a page built this way needs no loading step in TabChanged.
    const auto form = [this](TTabSheet* APage, const QList<std::pair<const char*, const char*>>& AFields) {
        auto* l = new QFormLayout(APage);
        for (const auto& [caption, field] : AFields) {
            // The control's name is derived from its field with the spaces removed: "Order Ref"
            // gives dedOrderRef. The byte array is a named variable so that the pointer passed
            // below stays valid during the call.
            const QByteArray name = QByteArray("ded") + QByteArray(field).replace(' ', "");
            l->addRow(QString::fromLatin1(caption),
                      BoundEdit(APage, name.constData(), dsBooking, QString::fromLatin1(field), false));
        }
    };
    form(tsReason, {{"Reason", "BKREASON"},
                    {"Reason Status", "BKREASONSTATUS"},
                    {"Garage Town", "GARAGE_TOWN"},
                    {"Garage Name", "GARAGE_NAME"},
                    {"Garage Tel. No.", "GARAGE_TELNO"}});
    form(tsCRes, {{"Driver Name", "DRIVER_NAME"}, {"Billing Address", "BILLING_ADDRESS"}});
    form(tsKTN, {{"KTN Ref.", "KTN_RES_REF"},
                 {"Broker Ref.", "KTN_BROKER_ORDER_REF"},
                 {"Cust. Ref.", "Order Ref"},
                 {"Req. Acriss", "ACRISS_CODE_REQUESTED"}});
    // The designed tab.
    pgeMisc->SetActivePage(tsAdditionalDrivers);
}

void TfrmBooking::BuildButtons()
{
    gbButtons = new TLayoutGroup(this, QString(), Qt::Horizontal);
    gbButtons->setObjectName(QStringLiteral("gbButtons"));
    btnSendQuoteEmail = Button(this, "btnSendQuoteEmail", QStringLiteral("Send Quote Email"));
    btnSendQuoteEmail->setFlat(true);
    btnPrint = Button(this, "btnPrint", QStringLiteral("Print"));
    btnOK = Button(this, "btnOK", QStringLiteral("OK"));
    btnCancel = Button(this, "btnCancel", QStringLiteral("Cancel"));
    btnCheckIn = Button(this, "btnCheckIn", QStringLiteral("Check In"));
    btnChangeCheckIn = Button(this, "btnChangeCheckIn", QStringLiteral("Change Check In"));
    btnCancelBooking = Button(this, "btnCancelBooking", QStringLiteral("Cancel Booking"));
    btnCheckOut = Button(this, "btnCheckOut", QStringLiteral("Check Out"));
    btnConfirm = Button(this, "btnConfirm", QStringLiteral("Confirm"));
    btnAccept = Button(this, "btnAccept", QStringLiteral("Accept"));
    btnReject = Button(this, "btnReject", QStringLiteral("Reject"));
    btnBack = Button(this, "btnBack", QStringLiteral("Back"));
    btnSubmitCRes = Button(this, "btnSubmitCRes", QStringLiteral("Submit C.Res"));
    btnUnconfirmed = Button(this, "btnUnconfirmed", QStringLiteral("Unconfirmed"));
    gbButtons->AddItem(btnSendQuoteEmail);
    // Putting a button in this group is one of three steps. To be shown it must also be paired
    // with a command in OfferedCommands and given a handler in ConnectCommands.
    for (QWidget* w : {btnPrint, btnCheckIn, btnChangeCheckIn, btnCancelBooking, btnCheckOut, btnConfirm, btnAccept,
                       btnReject, btnBack, btnSubmitCRes, btnUnconfirmed, btnOK, btnCancel})
        gbButtons->AddItem(w);
    // Makes Enter act as OK where the focused control does not use the key itself.
    btnOK->setDefault(true);
}

// ---------------------------------------------------------------- show

void TfrmBooking::FormShow()
{
    TCSBOOKING* b = Booking();
    TfrmBaseFormClass::FormShow();
    MarkTaggedMandatoryFields(1);
    ApplyDefaultTab();
    // Called directly as well, because setting a page that is already active need not raise the
    // change signal, and its data would then stay unloaded.
    TabChanged();
    FillInClientName();
    ShowTimes();
    RefreshBalance();
    // Built from m_baseCaption each time, so showing the window again does not add a second
    // suffix. An ordinary booking reads "Booking/Rental : Site Booking".
    SetCaption(m_baseCaption
               + (TitledCentralReservation(b) ? QStringLiteral(" : Central Res. Booking")
                                              : QStringLiteral(" : Site Booking")));
    // With an open booking, FillInClientName has already connected the commands through DoAllUI,
    // and this call returns at once. With a closed booking DoAllUI stops early, and this is the
    // call that connects them.
    ConnectCommands();
    DoAllUI();
    ShowingFailure([b] { b->DisplaySpecialFields(); });
    // The constructor hid the "Recalc !" button. A booking that arrives with a recalculation still
    // due must have it marked again here.
    if (b->GetIsRecalcPending())
        DatesRegion()->MarkRecalcPending();
    // A disabled edit cannot take the focus, and whether this one is enabled is settled by the
    // state pass above.
    if (edtClientName->isEnabled())
        edtClientName->setFocus();
    ShowBadRisk();
    // Closing the photo first means ShowPhotoStatus finds no loaded row and puts the panel back
    // over the image.
    b->CloseClientPhoto();
    ShowPhotoStatus();
    SecurityData()->Topic = QStringLiteral("Booking");
    SecurityData()->TopicId = b->GetBookingNo();
    SecurityData()->Reference = b->GetBookingNo();
    // Alert notes are looked up by the booking's numbers, so a booking that is not stored yet is
    // skipped.
    if (b->GetBookingExists())
        ShowingFailure(
            [b] { ShowBookingAlertNotes(b->GetBookingNo(), b->GetTrimmedClientNo(), b->GetRegistrationNo(), 0); });
    if (b->qryBooking()->Active())
        ShowingFailure([this] { DatesRegion()->RecalcNoOfDays(); });
    // Page indexes are asked for at this moment rather than written as numbers. An account booking
    // of the KTN kind loses the billing page, and the KTN and split-billing pages appear only for
    // bookings of those kinds.
    pgeMisc->setTabVisible(tsBilling->PageIndex(), !b->GetIsKtnAccountBooking());
    pgeMisc->setTabVisible(tsKTN->PageIndex(), b->GetIsKtnBooking());
    pgeMisc->setTabVisible(tsSplitBilling->PageIndex(), b->GetSplitBillBooking());
    // The module loaded the billing and split-billing configurations with the booking.
    UpdateSplitBillingLabels();
    TQuorvelConfigManager* config = QuorvelConfigManager();
    // Without a configuration manager the window keeps its ordinary layout. On a courtesy system,
    // the extension and grace options and both mileage lines disappear.
    if (config && config->GeneralSettingsConfigGroup()->GetGeneralCourtesySystem()) {
        chkPossibleExtension->hide();
        chkUseGraceDays->hide();
        m_liExpectedMiles->SetVisible(false);
        m_liMileageAllowance->SetVisible(false);
    }
}

void TfrmBooking::UpdateSplitBillingLabels()
{
    TCSBOOKING* b = Booking();
    // The getters below return what this call has worked out, so it must come first. The label is
    // not bound, and handlers that may change the charges call this method again.
    b->CalculateSplitTotals();
    const auto money = [](Currency AValue) { return CurrToStrF(AValue, ffCurrency, 2); };
    // Passing all the texts in one call fills the places in a single pass, so a currency text that
    // happens to contain a percent sign is not taken for another place. Places 1 to 3 are the
    // client's share, 4 to 6 the third party's.
    lblSplitBilling->setText(QStringLiteral("Client: Net %1  VAT %2  Gross %3\nThird party: Net %4  VAT %5  Gross %6")
                                 .arg(money(b->ClientSplitNet()), money(b->ClientSplitVAT()),
                                      money(b->ClientSplitGross()), money(b->ThirdPartySplitNet()),
                                      money(b->ThirdPartySplitVAT()), money(b->ThirdPartySplitGross())));
}

void TfrmBooking::ApplyDefaultTab()
{
    TQuorvelConfigManager* config = QuorvelConfigManager();
    // Without a configuration the setting counts as 0, which is the drivers page.
    const int tab = config ? config->BookingConfigGroup()->GetBookingDefaultBookingTab() : 0;
    // The setting counts in this order and not in the order of the tabs: 3 means the extension
    // history, although that page is the eighth tab. Reordering the array would change what stored
    // settings mean.
    TTabSheet* const pages[] = {tsAdditionalDrivers, tsOrder, tsSite, tsExtensions, tsReason, tsCRes};
    // A number outside 0 to 5 is ignored and the page already active stays.
    if (tab >= 0 && tab < int(std::size(pages)))
        pgeMisc->SetActivePage(pages[tab]);
}

void TfrmBooking::TabChanged()
{
    TCSBOOKING* b = Booking();
    // The loads below belong to an open booking. FormShow calls this method as well, where the
    // booking may still be closed.
    if (!b->qryBooking()->Active())
        return;
    TTabSheet* page = pgeMisc->ActivePage();
    ShowingFailure([&] {
        // Only the data of the page in view is fetched. The calls pass false here, while handlers
        // that have just changed something pass true. A page without a branch shows fields of
        // datasets that are already bound.
        if (page == tsAdditionalDrivers || page == tsSplitBilling)
            b->OpenAdditionalDriverList(false);
        else if (page == tsInsurance)
            InsuranceRegion()->UpdateInsurancePanel();
        else if (page == tsInvoicing || page == tsBilling)
            UpdateInvoicingTab();
        else if (page == tsExtensions)
            b->OpenBookingExtensions(false);
    });
}

void TfrmBooking::UpdateInvoicingTab()
{
    // Both the invoice page and the billing page need the invoices, but the billing events are
    // added only for a booking that is already stored.
    Booking()->GetInvoices(false);
    if (Booking()->GetBookingExists())
        m_billingEvents->LoadBillingEvents();
}

void TfrmBooking::ShowTimes()
{
    TCSBOOKING* b = Booking();
    // The stored text is parsed and formatted again, so the boxes show one form, such as 09:05,
    // and text that cannot be read falls back to the default time instead of raising an error.
    const auto show = [](QLineEdit* AEdit, TDataSet* ADataSet, const char* AField) {
        const TDateTime t = StrToTimeOrDefault(FieldText(ADataSet, QString::fromLatin1(AField)));
        AEdit->setText(FormatDateTime(QStringLiteral("hh:nn"), t));
    };
    show(edtChargeFromTime, b->qryBooking(), "Required CO Time");
    show(edtChargeToTime, b->qryBooking(), "Required CI Time");
    // The focused row's moments: the grid moves the row.
    show(edtPickUpTime, b->qryBookVehicle(), "PUTime");
    show(edtReturnTime, b->qryBookVehicle(), "ReturnTime");
    // Remembers which row the boxes now show. The data-change handler compares against it to
    // decide whether they need filling again.
    m_shownSeqNo = FieldInt(b->qryBookVehicle(), QStringLiteral("SeqNo"));
}

void TfrmBooking::FillInClientName()
{
    TCSBOOKING* b = Booking();
    // With no client on the booking the box is left alone, so a name the user has begun to type is
    // not wiped.
    if (b->GetHasClient())
        edtClientName->setText(b->GetClientName());
    // The longer text is for bookings not yet out, where check-out is still to come. The warning
    // appears each time this method runs, including each show of the window.
    if (b->GetClientOnStop())
        MessageDlg(b->GetStatusIsPreHire() ? QStringLiteral(
                       "This client is ON STOP and cannot be checked out without an \r\noverriding password")
                                           : QStringLiteral("This client is ON STOP"),
                   mtWarning, {mbOK});
    // The flag counts as set only at -1; any other number leaves the field in its normal colour.
    // The colour is set both ways, so changing to a client without the rule removes the yellow.
    SetControlColor(dedOrderRef,
                    FieldInt(b->qryBKClient(), QStringLiteral("ORDER_REF_MANDATORY")) == -1 ? clYellow : clWindow);
    ShowBadRisk();
    ShowPhotoStatus();
    // The client decides several of the rules, such as those on retail control, so the whole state
    // is worked out again.
    DoAllUI();
}

void TfrmBooking::RefreshBalance()
{
    TCSBOOKING* b = Booking();
    if (!b->qryBooking()->Active())
        return;
    // The balance is worked out over the payment data, so that has to be open first. Passing false
    // suits a plain refresh; handlers that changed payments call OpenPayments(true) before coming
    // here.
    b->OpenPayments(false);
    ShowBalance();
}

void TfrmBooking::ShowBadRisk()
{
    // The dataset is tested first, so the bad-risk question is not asked while no client row is
    // open.
    const bool bad = Booking()->qryBKClient()->Active() && Booking()->GetClientIsBadRisk();
    edtBadRisk->setText(bad ? QStringLiteral("Bad Risk") : QString());
    QPalette p = edtBadRisk->palette();
    // White is meant for the red background. When the client is no bad risk the text is empty, so
    // the colour has no effect.
    p.setColor(QPalette::Text, Qt::white);
    edtBadRisk->setPalette(p);
    SetControlColor(edtBadRisk, bad ? clRed : clBtnFace);
    btnBadRisk->setEnabled(bad);
}

void TfrmBooking::ShowPhotoStatus()
{
    TCSBOOKING* b = Booking();
    const QString client = b->GetTrimmedClientNo();
    bool present = false;
    // With no client number the query is skipped and present keeps its starting value, so the
    // panel reads "Photo not present".
    if (!client.isEmpty())
        ShowingFailure([&] { present = b->GetHasPhoto(client); });
    lblPhotoStatus->setText(present ? PhotoPresentText : PhotoNotPresentText);
    // The cursor follows the text: only a panel that can be clicked shows the pointing hand.
    lblPhotoStatus->setCursor(present ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A photo already read for another client is not this one's.
    if (!HasRows(b->memClientPhoto()) || !present)
        lblPhotoStatus->show();
}

void TfrmBooking::PhotoPanelClicked()
{
    TCSBOOKING* b = Booking();
    // A click does nothing when there is no photo or when one is already loaded, so the image is
    // read at most once until the photo data is closed again.
    if (lblPhotoStatus->text() != PhotoPresentText || HasRows(b->memClientPhoto()))
        return;
    b->LoadClientPhoto(b->GetTrimmedClientNo());
    // Hidden after the load, so a failed load leaves the panel in place and the user can click
    // again.
    lblPhotoStatus->hide();
}

bool TfrmBooking::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Acts on the release, as a click does. Returning true ends the event here, and events of
    // other objects or kinds go on to the base class.
    if (AWatched == lblPhotoStatus && AEvent->type() == QEvent::MouseButtonRelease) {
        ShowingFailure([this] { PhotoPanelClicked(); });
        return true;
    }
    return TBookingWindow::eventFilter(AWatched, AEvent);
}

// ---------------------------------------------------------------- state pass

void TfrmBooking::DoAllUI()
{
    TCSBOOKING* b = Booking();
    // During a reload the datasets are between two states, so a pass at that point would set the
    // controls from values about to be replaced.
    if (!b->qryBooking()->Active() || b->Reloading)
        return;
    InsuranceRegion()->UpdateInsurancePanel();
    // The region settles the whole client group first. The lines after it then override single
    // controls, so moving them before this call would lose their effect.
    ClientRegion()->UpdateClientGroup();
    // The photo and the bad-risk record stay in reach whatever the group's state.
    imgClientPhoto->parentWidget()->setEnabled(true);
    ShowBadRisk();
    UpdateCommandButtons();
    UpdateClientRequirements();
    UpdateSiteGroup();
    UpdateVehicleGroup();
    UpdateMiscellaneousRules();
    btnActionPayments->setEnabled(true);
    // A sundry invoice and the billing schedule hang on a stored booking, while the View button
    // depends on there being an invoice to show.
    const bool stored = b->GetBookingExists();
    btnViewInvoice->setEnabled(HasRows(b->qInvoices()));
    btnNewSundryInvoice->setEnabled(stored);
    btnEditBillingSchedule->setEnabled(stored);
}

void TfrmBooking::UpdateClientRequirements()
{
    // The region decides on the dates and periods first; the lines below settle the controls whose
    // rule belongs to this window.
    DatesRegion()->UpdateClientRequirements();
    // The pick-up and return of a checked-in booking are corrected through their own dialog.
    btnEditPickupReturn->setEnabled(Booking()->GetStatus() == u"CHECKED IN");
    // Set after the region's pass so that the displayed allowance stays read-only whatever the
    // region has opened.
    dedMileageAllowance->SetReadOnly(true);
}

void TfrmBooking::UpdateSiteGroup()
{
    TBookingVehicleRegion* region = VehicleRegion();
    if (Booking()->Reloading)
        return;
    // The region's state rules decide what is on offer, and this method only applies the answer.
    // With the sites locked but a transfer offered on a booking on hire, the check-out location
    // stays read-only while the check-in location, pick-up site aside, can still be edited.
    const TBookingVehicleRegion::TOffer offer = TBookingVehicleRegion::Offer(region->CurrentState());
    cbPickupSite->SetReadOnly(!offer.SitesEditable);
    cbReturnSite->SetReadOnly(!offer.SitesEditable);
    dedCOLOC->SetReadOnly(!offer.SitesEditable);
    btnTransfer->setEnabled(offer.Transfer);
    // A transfer under way may also change where the vehicle comes back to.
    dedCILOC->SetReadOnly(!offer.SitesEditable && !(offer.Transfer && Booking()->GetStatusIsDuringHire()));
}

void TfrmBooking::UpdateVehicleGroup()
{
    TCSBOOKING* b = Booking();
    TDataSet* rows = b->qryBookVehicle();
    if (b->Reloading || !rows->Active())
        return;
    // The status splits the two commands: a vehicle is selected before the hire begins, and after
    // that it can be replaced only through a changeover.
    btnSelectVehicle->setEnabled(b->GetStatusIsPreHire());
    btnNewChangeover->setEnabled(b->GetStatusIsDuringHire());
    btnDeliveryCollection->setEnabled(true);
    // The box stays enabled in all states because the right to use it is tested by its guard at
    // the click.
    dckLockVehicle->setEnabled(true);
    // A locked row keeps its memo in view.
    SetControlColor(mmMemo, FieldInt(rows, QStringLiteral("Lock Allocated Reg No")) == -1 ? clYellow : clWindow);
}

void TfrmBooking::UpdateMiscellaneousRules()
{
    TCSBOOKING* b = Booking();
    btnCheckInChangeover->setEnabled(!b->GetStatusIsPreHire());
    TGlobalCC* cache = GlobalCC();
    // This works in one direction: once the booking is marked as a retail client the box is
    // disabled, so control that was passed to the site cannot be taken back here. It also needs a
    // client and a central reservations site, and without a client cache it stays disabled.
    dckRetailClient->setEnabled(b->GetHasClient() && cache && cache->ThisSiteIsCRes() && !b->GetIsRetailClient());
    dckVOR->setEnabled(b->GetStatusIsPreHire());
}

// ---------------------------------------------------------------- command buttons

QList<QWidget*> TfrmBooking::OfferedCommands()
{
    using C = TBookingCommand;
    // Pairs the commands with this layout's buttons. Some names differ: SaveAsBooking is the
    // "Submit C.Res" button and ExtendHire is "Change Check In".
    return OfferedButtons({
        {C::OK, btnOK},
        {C::Cancel, btnCancel},
        {C::Print, btnPrint},
        {C::CancelBooking, btnCancelBooking},
        {C::Unconfirmed, btnUnconfirmed},
        {C::Confirm, btnConfirm},
        {C::SaveAsBooking, btnSubmitCRes},
        {C::CheckOut, btnCheckOut},
        {C::Back, btnBack},
        {C::ExtendHire, btnChangeCheckIn},
        {C::CheckIn, btnCheckIn},
        {C::Accept, btnAccept},
        {C::Reject, btnReject},
    });
}

void TfrmBooking::UpdateCommandButtons()
{
    // IsServed below answers from the handlers registered so far, so they must be in place before
    // the buttons are judged; otherwise the whole row would be hidden.
    ConnectCommands();
    const QList<QWidget*> offered = OfferedCommands();
    // Only the offered buttons show; the quote e-mail's speed button is not one of them.
    for (QWidget* w : gbButtons->Controls()) {
        if (w == btnSendQuoteEmail)
            continue;
        // Both conditions are needed: a command the booking allows but nobody handles stays
        // hidden, and so does a handled one that the present state does not offer.
        const bool on = offered.contains(w) && IsServed(w);
        w->setEnabled(on);
        w->setVisible(on);
    }
    btnSendQuoteEmail->setEnabled(true);
    btnViewNotes->setEnabled(Booking()->GetBookingExists());
    // The history button is served only when an audit-history module was found. Otherwise it keeps
    // its place but is greyed with an explanation.
    if (IsServed(btnViewHistory))
        btnViewHistory->setEnabled(Booking()->GetBookingExists());
    else
        NotAvailable(btnViewHistory, QStringLiteral("The booking's audit history"));
}

void TfrmBooking::ConnectCommands()
{
    // The state pass calls this method again and again. Connecting twice would run each command
    // twice per click, so a filled list ends the call.
    if (!m_served.isEmpty())
        return;
    TCSBOOKING* b = Booking();
    Serve(btnOK, [this] { OK(); });
    // Saved and closed here; the offer to central reservations is made elsewhere.
    Serve(btnSubmitCRes, [this] { OK(); });
    Serve(btnCancel, [this] { CancelClicked(); });
    Serve(btnConfirm, [this] { ConfirmClicked(); });
    Serve(btnCheckOut, [this] { CheckOutClicked(); });
    Serve(btnBack, [this] {
        BackClicked();
        DoAllUI();
    });
    // Catches its own failures, so that a missing order reference brings up the page to fill it
    // in. The state pass runs after success and failure alike.
    Serve(btnUnconfirmed, [this, b] {
        try {
            b->SaveUnconfirmed();
        } catch (const Exception& e) {
            ShowOrderRefFailure(e.Message());
        }
        DoAllUI();
    });
    ServeShowingMessage(btnCheckIn, [this] { CheckInClicked(); });
    ServeShowingMessage(btnChangeCheckIn, [this] { ChangeCheckInClicked(); });
    ServeShowingMessage(btnCancelBooking, [this, b] {
        b->CancelCooking();
        // Cancelling may change what is owed, and the balance box does not follow the data by
        // itself.
        RefreshBalance();
    });
    ServeShowingMessage(btnAccept, [b] { b->AcceptCResBooking(); });
    ServeShowingMessage(btnReject, [b] { b->RejectCResBooking(); });
    ServeShowingMessage(btnPrint, [this] { PrintClicked(); });
    ServeShowingMessage(btnSendQuoteEmail, [b] {
        // The quote needs a stored booking, so nothing is sent when the save is refused.
        if (b->EnsureBookingSaved())
            b->EmailQuote(true, false);
    });
    ServeShowingMessage(btnActionPayments, [this] { ActionPaymentsClicked(); });
    ServeShowingMessage(btnDeliveryCollection, [b] { b->EditDeliveryCollectionDetails(); });
    ServeShowingMessage(btnEditPickupReturn, [this, b] {
        b->EditPickupAndReturn();
        // The dialog changes times that the unbound boxes still show in their old form.
        ShowTimes();
    });
    ServeShowingMessage(btnBadRisk, [this] { BadRiskClicked(); });
    ServeShowingMessage(btnViewNotes, [b] { TNoteUIManager::ShowEntityNotes(b->GetBookingNo()); });
    // Without the module no handler is registered, which is how UpdateCommandButtons knows to mark
    // the button as not available.
    if (TUIManagerRegistry::Find<IBookingAuditHistory>())
        ServeShowingMessage(btnViewHistory, [b] { b->ViewAuditHistory(); });
    ServeShowingMessage(btnViewInvoice, [this] { ViewInvoiceClicked(); });
    connect(grdInvoices, &TDataGrid::RecordDoubleClicked, this,
            [this] { ShowingFailure([this] { ViewInvoiceClicked(); }); });
    Serve(btnViewBillingEvent, [this] { ShowingFailure([this] { m_billingEvents->ShowBillingEventInvoice(); }); });
    Serve(btnEditBillingSchedule, [this] { ShowingFailure([this] { m_billingEvents->EditBillingSchedule(); }); });
    // The vehicle rows through the region's actions.
    TBookingVehicleRegion* vehicles = VehicleRegion();
    // These lambdas hold the region's pointer, so the region must live as long as the window's
    // buttons.
    ServeShowingMessage(btnSelectVehicle, [vehicles] { vehicles->SelectVehicle(); });
    ServeShowingMessage(btnNewChangeover, [vehicles] { vehicles->NewChangeover(); });
    ServeShowingMessage(btnCheckInChangeover, [vehicles] { vehicles->CheckInChangeover(); });
    ServeShowingMessage(btnTransfer, [vehicles] { vehicles->Transfer(); });
    // The clicked signal comes from the user and not from a row change that sets the box, so
    // moving through the grid does not count as changing a lock. The vehicle group is updated
    // afterwards because the memo's colour shows the lock.
    connect(dckLockVehicle, &QCheckBox::clicked, this, [this, vehicles] {
        ShowingFailure([vehicles] { vehicles->LockChanged(); });
        UpdateVehicleGroup();
    });
    connect(dckVOR, &QCheckBox::clicked, this, [b] {
        ShowingFailure([b] {
            // The booking row is posted first, so the copy to the vehicle rows works from the new
            // value and not from an edit still pending.
            TCSBOOKING::PostIfEditing(b->qryBooking());
            b->CopyVORToBookVehicle();
        });
    });
    connect(dckRetailClient, &QCheckBox::clicked, this,
            [b] { ShowingFailure([b] { TCSBOOKING::PostIfEditing(b->qryBooking()); }); });
    // No click is connected for these buttons here. Listing them as served makes IsServed answer
    // true for them.
    for (TQuorvelButton* w :
         {btnNewPersonal, btnNewCompany, btnClientDetails, btnChargeDetails, btnRecalc, btnCalculator})
        m_served << w;
}

void TfrmBooking::OK()
{
    // Closed as saved only when the save said so.
    if (ValidateAndSaveBooking())
        SetModalResult(mrOk);
}

// A refused save gets the same treatment as a failed confirmation, including the jump to the order
// page.
void TfrmBooking::SaveRefused(const QString& AMessage)
{
    ShowOrderRefFailure(AMessage);
}

void TfrmBooking::ShowOrderRefFailure(const QString& AMessage)
{
    // The page is brought forward before the message appears, so the field to fill in is already
    // in view when the user closes the box. Other messages leave the page alone.
    if (AMessage == OrderRefMandatory)
        pgeMisc->SetActivePage(tsOrder);
    MessageDlg(AMessage, mtError, {mbOK});
}

void TfrmBooking::ConfirmClicked()
{
    TCSBOOKING* b = Booking();
    try {
        // The order counts: the driver charge is checked first, as it may change the price, then a
        // pending recalculation is done, and only then is the booking confirmed with its final
        // figures.
        b->CheckAdditionalDriverCharge();
        DatesRegion()->RecalcIfPending();
        b->ConfirmBooking();
        UpdateSplitBillingLabels();
    } catch (const Exception& e) {
        ShowOrderRefFailure(e.Message());
    }
    // Runs after a failure as well, because a step before the failing one may already have changed
    // the booking.
    DoAllUI();
}

void TfrmBooking::CheckOutClicked()
{
    TCSBOOKING* b = Booking();
    try {
        b->CheckAdditionalDriverCharge();
        b->CheckOutBooking();
        UpdateSplitBillingLabels();
    } catch (const EQVHireNotCoveredException& e) {
        // This handler stands before the one for Exception, which would otherwise catch this case
        // too. A refusal for lack of cover offers the way to the insurance; answering yes opens
        // it, but the check-out has to be started again.
        if (MessageDlg(e.Message() + QStringLiteral("\r\nDo you wish to view the insurance?"), mtWarning, {mbYes, mbNo})
            == mrYes)
            ShowingFailure([b] { b->OpenBookingInsurance(); });
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
    }
    // Reached after success, refusal and error alike. The page data, the balance and the buttons
    // are brought up to date, since check-out can change all three.
    TabChanged();
    RefreshBalance();
    DoAllUI();
}

void TfrmBooking::CheckInClicked()
{
    TCSBOOKING* b = Booking();
    b->CheckIn(false);
    // Check-in may leave a recalculation due, and the mark has to be set here because the button
    // does not watch the booking's flag.
    if (b->GetIsRecalcPending())
        DatesRegion()->MarkRecalcPending();
    ShowTimes();
    RefreshBalance();
    UpdateSplitBillingLabels();
}

void TfrmBooking::ChangeCheckInClicked()
{
    TCSBOOKING* b = Booking();
    // The dialog's result is not used; the refreshes below run after a cancel too, where they
    // simply show the same values again.
    TUIManagerRegistry::Require<IBookingScreens>()->ShowBkExtension(b);
    RefreshBalance();
    ShowTimes();
    DatesRegion()->RecalcNoOfDays();
    // Passes true because an extension may just have been added, so a list that is already open
    // would lack it.
    b->OpenBookingExtensions(true);
}

void TfrmBooking::ActionPaymentsClicked()
{
    TCSBOOKING* b = Booking();
    // Payments belong to a stored booking, so a refused save ends the command before the payment
    // window opens.
    if (!b->EnsureBookingSaved())
        return;
    // Done before the payments are shown, so the user pays against current charges. It is repeated
    // at the end because handling payments can itself leave a recalculation due.
    DatesRegion()->RecalcIfPending();
    b->DisplayPayments();
    b->OpenPayments(true);
    RefreshBalance();
    DatesRegion()->RecalcIfPending();
}

void TfrmBooking::BadRiskClicked()
{
    TCSBOOKING* b = Booking();
    b->EditClientBadRisk();
    // The client row is read again so that ShowBadRisk sees the edited flag and not the value
    // loaded earlier.
    b->LoadBookingClient(b->GetTrimmedClientNo());
    ShowBadRisk();
}

void TfrmBooking::ViewInvoiceClicked()
{
    TCSBOOKING* b = Booking();
    TDataSet* invoices = b->qInvoices();
    if (!HasRows(invoices))
        return;
    // The ID and the finalised flag are copied before the invoice opens, because the reload that
    // follows replaces the rows and may move the cursor.
    const QString id = FieldText(invoices, QStringLiteral("InvoiceID"));
    const bool finalised = FieldInt(invoices, QStringLiteral("Finalised")) != 0;
    TUIManagerRegistry::Require<IBookingPayments>()->ShowInvoice(FieldInt(invoices, QStringLiteral("InvoiceType")), id);
    b->GetInvoices(true);
    // An invoice still open may have changed the booking's own totals.
    if (!finalised) {
        // Reloading the booking comes before the second read of the invoices, so that the list
        // belongs to the fresh booking row. A finalised invoice skips this step.
        b->ReloadBooking();
        b->GetInvoices(true);
    }
    // Reopened with true because an invoice can change what has been paid, and the balance just
    // below is worked out from these rows.
    b->OpenPayments(true);
    RefreshBalance();
}

void TfrmBooking::NewSundryInvoice(int AType)
{
    TCSBOOKING* b = Booking();
    if (!b->EnsureBookingSaved())
        return;
    // No billing event is passed, unlike the invoices made from the billing page, so this one
    // stands outside the schedule.
    TUIManagerRegistry::Require<IBookingPayments>()->CreateNewInvoice(AType, b->GetBookingNo(),
                                                                      b->GetTrimmedClientNo());
    // The new invoice is not in the list read earlier, so the list is fetched again before the
    // balance is refreshed.
    b->GetInvoices(true);
    RefreshBalance();
}
