/*
 * Builds the booking and rental window over one open booking and keeps it in step with that
 * booking's datasets. The constructor makes the data sources first, then the groups and tabs bound
 * to them, partly through region objects; FormShow then fills in names, times, balance and
 * caption. DoAllUI is the central refresh: status changes, reloads and several commands lead back
 * to it. Commands act on the shared m_booking and then refresh what they may have changed. The
 * status checks and the scheme name arrive later through callbacks, which first test whether their
 * answer is still wanted.
 */
#include "Source/booking-screens/UfrmBookingNew.h"
#include "Source/booking/uBookingCommands.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uWEX.h"
#include "ClientCommon/uWEXHttp.h"
#include "ClientCommon/uWexBrokerHTTP.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uInvoiceConfigGroup.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uVCLApplication.h"
#include "Common/uQuorvelNetworkConfigGroup.h"
#include "Source/booking-screens/ICheckOutMobileJobs.h"
#include "Source/booking-screens/uBookingAdditionalInfoTab.h"
#include "Source/booking-screens/uBookingClientRegion.h"
#include "Source/booking-screens/uBookingDatesRegion.h"
#include "Source/booking-screens/uBookingInsuranceRegion.h"
#include "Source/booking-screens/uBookingMoneyRegion.h"
#include "Source/booking-screens/uBookingVehicleRegion.h"
#include "Source/booking-screens/uBookingBrokerRegion.h"
#include "Source/booking-screens/uColourLegend.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/controls/uQuorvelDBCheckBox.h"
#include "Source/records/uNoteUIManager.h"
#include "Source/tariffs/uTariffManager.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/LayoutGroups.h"
#include "ui/PageControl.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/NumberFormat.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The names the legend loads colours for. ApplyStatusLook asks for the status text in upper case
// or for OutOfGroup, so a status missing from this list has no entry of its own to be coloured by.
const QStringList LegendNames = {
    QStringLiteral("CENTRAL"),  QStringLiteral("Unknown"),     QStringLiteral("UNCONFIRMED"),
    QStringLiteral("BOOKING"),  QStringLiteral("OVERDUE_PU"),  QStringLiteral("CHECKING OUT"),
    QStringLiteral("ON HIRE"),  QStringLiteral("PossibleExt"), QStringLiteral("OVERDUE_CI"),
    QStringLiteral("RETURNED"), QStringLiteral("CHECKED IN"),  QStringLiteral("Off_Fleet"),
    QStringLiteral("Locked"),   QStringLiteral("OutOfGroup")};

// The licence-check-required look: bold red text on the warning colour.
constexpr TColor LicenceCheckRequiredColour = 0x8080FF;
constexpr TColor NewRecordHighlight = 0xACF7FB;

// Callers in this window accept a null result and treat the setting as off; for the lifetime of
// unconfirmed bookings they fall back to -1 hours, which hides the group that shows it.
TQuorvelConfigManager* Config()
{
    return QuorvelConfigManager();
}

// The tests run from left to right, so a null dataset is never asked whether it is active and a
// closed one is not asked whether it is empty. Callers rely on true meaning that there is a row
// whose fields can be read.
bool HasRows(TDataSet* ADataSet)
{
    return ADataSet && ADataSet->Active() && !ADataSet->IsEmpty();
}

// The source becomes a child of AOwner, which deletes it, so callers keep a plain pointer.
// ADataSet may be null for a source that gets its dataset later, as dsContacts does in TabChanged.
TDataSource* Source(QObject* AOwner, const char* AName, TDataSet* ADataSet)
{
    auto* ds = new TDataSource();
    ds->setParent(AOwner);
    ds->setObjectName(QString::fromLatin1(AName));
    ds->SetDataSet(ADataSet);
    return ds;
}

// The calls in this window pass true for AReadOnly, so these fields start locked; whether one
// opens for typing is left to the update methods that DoAllUI runs.
TDBEdit* BoundEdit(QWidget* AParent, const char* AName, TDataSource* ASource, const QString& AField, bool AReadOnly)
{
    auto* e = new TDBEdit(AParent);
    e->setObjectName(QString::fromLatin1(AName));
    e->SetDataSource(ASource);
    e->SetDataField(AField);
    e->SetReadOnly(AReadOnly);
    return e;
}

TDBDateTimeEdit* BoundDate(QWidget* AParent, const char* AName, TDataSource* ASource, const QString& AField)
{
    auto* e = new TDBDateTimeEdit(AParent, dtkDate);
    e->setObjectName(QString::fromLatin1(AName));
    e->SetDataSource(ASource);
    e->SetDataField(AField);
    e->SetReadOnly(true);
    return e;
}

// A plain edit with no data source: ShowTimes writes its text, so a new time in the dataset does
// not reach it by itself.
QLineEdit* TimeEdit(QWidget* AParent, const char* AName)
{
    auto* e = new QLineEdit(AParent);
    e->setObjectName(QString::fromLatin1(AName));
    e->setReadOnly(true);
    e->setMaximumWidth(70);
    return e;
}

// AColumns holds field and caption pairs in display order. Columns are looked up by field, so a
// caption may repeat: the vehicle grid has two headed Time, one for PUTime and one for ReturnTime.
TDataGrid* NewGrid(QWidget* AParent, const char* AName, TDataSource* ASource,
                   const QList<std::pair<const char*, const char*>>& AColumns)
{
    auto* g = new TDataGrid(AParent);
    g->setObjectName(QString::fromLatin1(AName));
    g->SetDataSource(ASource);
    for (const auto& [field, caption] : AColumns)
        g->AddColumn(QString::fromLatin1(field), QString::fromLatin1(caption));
    return g;
}

void SetBold(QWidget* AWidget)
{
    QFont f = AWidget->font();
    f.setBold(true);
    AWidget->setFont(f);
}

// Sets colour and weight for both outcomes, so a label that was red and bold after one refresh
// goes back to black and normal when the next one passes false.
void SetOverMileageLook(QLabel* ALabel, bool AOver)
{
    QPalette p = ALabel->palette();
    p.setColor(QPalette::WindowText, AOver ? Qt::red : Qt::black);
    ALabel->setPalette(p);
    QFont f = ALabel->font();
    f.setBold(AOver);
    ALabel->setFont(f);
}

} // namespace

// Returns a reference to one shared function object, so assigning to it replaces the way names are
// fetched for later requests. StartSchemeNameRequest hands it the value of GetKtnSchemePKey and
// copies the function before the background work starts.
TfrmBookingNew::TSchemeNameFetcher& TfrmBookingNew::SchemeNameFetcher()
{
    static TSchemeNameFetcher fetcher = [](const QString& ABookingNo) {
        return TWexBrokerHTTP::GetInstance()->GetSchemeName(ABookingNo);
    };
    return fetcher;
}

// The order of the steps matters: the data sources come before the Build methods that bind to
// them, and the controls before the settings and status rules that touch them. A null booking
// throws before this constructor makes its first control.
TfrmBookingNew::TfrmBookingNew(TCSBOOKING* ABooking, bool ANewBooking, QWidget* AParent)
    : TBookingWindow(ABooking, AParent), m_booking(ABooking), m_newBooking(ANewBooking)
{
    if (!ABooking)
        throw Exception(QStringLiteral("The booking window needs an open booking"));
    setObjectName(QStringLiteral("frmBookingNew"));
    m_baseCaption = QStringLiteral("Booking/Rental");
    SetCaption(m_baseCaption);

    // 2. The status legend.
    m_legend = std::make_unique<TColourLegend>(QStringLiteral("VehAllocLegend"));
    // The legend has to be filled and its colours loaded before StatusChanged runs at the end of
    // the constructor, because that call colours dedStatus through it.
    m_legend->SetItems(LegendNames);
    m_legend->LoadColours();

    // The data sources over the module's datasets.
    TGlobalCC* cache = GlobalCC();
    // Decided once, when the window is made. Before the hire the lookups list the non-archived
    // sites and groups; later stages get the full lists, so a booking that names an archived one
    // can still show it. A booking dataset that is not open counts as not pre-hire.
    const bool preHire = m_booking->qryBooking()->Active() && m_booking->GetStatusIsPreHire();
    dsBooking = Source(this, "dsBooking", m_booking->qryBooking());
    dsClient = Source(this, "dsClient", m_booking->qryBKClient());
    dsBKPayments = Source(this, "dsBKPayments", m_booking->qryBKPayments());
    dsVehicles = Source(this, "dsVehicles", m_booking->qryBookVehicle());
    dsPayments = Source(this, "dsPayments", m_booking->memPayments());
    dsDeposits = Source(this, "dsDeposits", m_booking->memDeposits());
    dsDrivers = Source(this, "dsDrivers", m_booking->qryAddDrvList());
    dsBkInsurance = Source(this, "dsBkInsurance", m_booking->qryDispBKIns());
    dsInvoices = Source(this, "dsInvoices", m_booking->qInvoices());
    dsExtensions = Source(this, "dsExtensions", m_booking->qryBKExtension());
    dsSites = Source(this, "dsSites", cache ? (preHire ? cache->mtSiteNonArchived : cache->mtSite) : nullptr);
    dsGroup = Source(this, "dsGroup", cache ? (preHire ? cache->mtGroupNonArchived : cache->mtGroup) : nullptr);
    dsLockReasons = Source(this, "dsLockReasons", cache ? cache->mtLockReasons : nullptr);
    dsSummary = Source(this, "dsSummary", m_booking->mtSummaryDetails());
    dsBKClientPhoto = Source(this, "dsBKClientPhoto", m_booking->memClientPhoto());
    // Bound when their tabs are first shown.
    dsContacts = Source(this, "dsContacts", nullptr);
    dsVISHistory = Source(this, "dsVISHistory", nullptr);
    dsInsuranceHistory = Source(this, "dsInsuranceHistory", nullptr);

    // Filled in by BuildScrollingRegions, so it is null until that call returns; BuildHeader needs
    // it as a parent.
    QWidget* content = nullptr;
    QGridLayout* grid = BuildScrollingRegions(content);

    BuildHeader(content);
    BuildClientGroup();
    BuildClientRequirements();
    BuildCharges();
    BuildPayments();
    BuildTabs();
    BuildFooterAndCommands();

    // Three columns (the money on the right), so the tabs fit on a desk screen unscrolled.
    grid->addWidget(lcgBooking, 0, 0, 1, 2);
    grid->addWidget(lcgClient, 1, 0);
    grid->addWidget(lcgClientRequirements, 1, 1);
    auto* money = new QVBoxLayout;
    money->addWidget(lcgCharges);
    money->addWidget(lcgPayments);
    grid->addLayout(money, 0, 2, 2, 1);
    grid->addWidget(pgeMisc, 2, 0, 1, 3);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    grid->setRowStretch(2, 1);
    // These two groups are left out of the grid above and handed to PinCommands instead, so they
    // are not laid out with the scrolling content.
    PinCommands({lcgFooter, lcgCommandButtons});

    // 3. The summary tab first.
    pgeMisc->SetActivePage(tsSummary);
    // Connected after the first page is chosen, so that choice cannot run TabChanged while the
    // window is still being built. FormShow calls TabChanged itself.
    connect(pgeMisc, &TPageControl::Changed, this, &TfrmBookingNew::TabChanged);
    ApplySettingsAtCreate();

    FitToScreen();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Small screens: at the top, from the left edge the program has always used.
    if (screen && screen->availableGeometry().height() < 770 && height() > 730)
        move(1000, 0);
    // Connected last because StatusChanged can run DoAllUI, which goes through the controls of the
    // client, charges, tabs and command groups. With an earlier connection, a status arriving
    // through the binding could reach pointers not yet set.
    connect(dedStatus, &QLineEdit::textChanged, this, [this] { StatusChanged(); });
    // The status the edit shows from binding on.
    StatusChanged();
}

TfrmBookingNew::~TfrmBookingNew()
{
    // Done first, so that a name still being fetched in the background is dropped. After that the
    // listener is taken off only if FormShow added one, which a non-zero id tells, and if the
    // module still exists, since m_booking would otherwise point at nothing.
    CancelSchemeRequest();
    // A module going away takes the window with it; its listeners go with it then.
    if (m_listenerId && DataModule())
        m_booking->RemoveReloadListener(m_listenerId);
}

// Makes a button without an action. ConnectCommands or a region attaches one later, and for the
// command bar and footer UpdateCommandButtons then decides whether it can be pressed.
TQuorvelButton* TfrmBookingNew::Button(const char* AName, const QString& ACaption)
{
    auto* b = new TQuorvelButton(this);
    b->setObjectName(QString::fromLatin1(AName));
    b->setText(ACaption);
    // Enabled only where its action is served.
    b->setEnabled(false);
    return b;
}

void TfrmBookingNew::BuildHeader(QWidget* AParent)
{
    // The header group gets the scrolling content as its parent at once. The other groups start as
    // children of the window and move to the grid's own widget when the constructor adds them, as
    // Qt layouts do.
    lcgBooking = new TLayoutGroup(AParent, QStringLiteral("Booking"), Qt::Horizontal);
    lcgBooking->setObjectName(QStringLiteral("lcgBooking"));
    dedBookingNo = BoundEdit(this, "dedBookingNo", dsBooking, QStringLiteral("Booking No"), true);
    dedRentalNo = BoundEdit(this, "dedRentalNo", dsBooking, QStringLiteral("Rental No"), true);
    // Set to bold before the minimum widths are worked out below, so that fontMetrics measures the
    // bold text; measured earlier, the width would be that of the normal font.
    SetBold(dedBookingNo);
    SetBold(dedRentalNo);
    dedStatus = BoundEdit(this, "dedStatus", dsBooking, QStringLiteral("Status"), true);
    // Wide enough for the longest number and status a clerk reads here.
    for (const auto& [edit, longest] : {std::pair{dedBookingNo, "DB10000000"}, std::pair{dedRentalNo, "RA10000000"},
                                        std::pair{dedStatus, "CHECKING OUT"}})
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString::fromLatin1(longest)) + 16);
    lcgBooking->AddItem(dedBookingNo, QStringLiteral("Booking No"));
    lcgBooking->AddItem(dedRentalNo, QStringLiteral("Rental No"));
    lcgBooking->AddItem(dedStatus, QStringLiteral("Status"));
    TLayoutGroup* beside = lcgBooking->AddGroup(QString(), Qt::Vertical);
    dedOrderRef = BoundEdit(this, "dedOrderRef", dsBooking, QStringLiteral("Order Ref"), true);
    cbLockReason = new TDBLookupComboBox(this);
    cbLockReason->setObjectName(QStringLiteral("cbLockReason"));
    cbLockReason->SetListSource(dsLockReasons);
    cbLockReason->SetKeyField(QStringLiteral("LOCK_REASON"));
    cbLockReason->SetListField(QStringLiteral("DESCRIPTION"));
    // The choices come from the lock reasons, but the chosen id is a field of the vehicle row, not
    // of the booking. The combo therefore follows whichever vehicle row is current.
    cbLockReason->SetDataSource(dsVehicles);
    cbLockReason->SetDataField(QStringLiteral("BOOKING_LOCK_REASON_ID"));
    cbLockReason->SetReadOnly(true);
    mmMemo = new TDBMemo(this);
    mmMemo->setObjectName(QStringLiteral("mmMemo"));
    mmMemo->SetDataSource(dsBooking);
    mmMemo->SetDataField(QStringLiteral("Comments"));
    mmMemo->SetReadOnly(true);
    mmMemo->setMaximumHeight(48);
    beside->AddItem(dedOrderRef, QStringLiteral("Order Ref"));
    beside->AddItem(cbLockReason, QStringLiteral("Lock Reason"));
    beside->AddItem(mmMemo, QStringLiteral("Memo"));
}

void TfrmBookingNew::BuildClientGroup()
{
    lcgClient = new TLayoutGroup(this, QStringLiteral("Client"), Qt::Vertical);
    lcgClient->setObjectName(QStringLiteral("lcgClient"));
    TLayoutGroup* buttons = lcgClient->AddGroup(QString(), Qt::Horizontal);
    btnNewPersonal = Button("btnNewPersonal", QStringLiteral("New Personal"));
    btnNewCompany = Button("btnNewCompany", QStringLiteral("New Company"));
    btnClientDetails = Button("btnClientDetails", QStringLiteral("Client Details"));
    btnCheckLicence = Button("btnCheckLicence", QStringLiteral("Check Licence"));
    // btnCheckLicence is left out of this row on purpose of layout: it is added at the end of the
    // method, beside the date the licence was checked.
    for (QWidget* w : {static_cast<QWidget*>(btnNewPersonal), static_cast<QWidget*>(btnNewCompany),
                       static_cast<QWidget*>(btnClientDetails)})
        buttons->AddItem(w);
    edtClientName = new QLineEdit(this);
    edtClientName->setObjectName(QStringLiteral("edtClientName"));
    edtClientName->setReadOnly(true);
    // The photo stands beside the fields, so the window fits a desk screen without scrolling.
    TLayoutGroup* body = lcgClient->AddGroup(QString(), Qt::Horizontal);
    TLayoutGroup* fields = body->AddGroup(QString(), Qt::Vertical);
    lcgClientPhoto = body->AddGroup(QString(), Qt::Vertical);
    fields->AddItem(edtClientName, QStringLiteral("Client"));
    // Address, account number and licence date come from the client's row, while the contact name,
    // phone and extension come from the booking's row. Changing the contact here therefore
    // concerns this booking and not the client's record.
    dedAddress1 = BoundEdit(this, "dedAddress1", dsClient, QStringLiteral("Contact Address1"), true);
    dedAccountNo = BoundEdit(this, "dedAccountNo", dsClient, QStringLiteral("Account No"), true);
    dedContactName = BoundEdit(this, "dedContactName", dsBooking, QStringLiteral("Contact Name"), true);
    dedContactPhone = BoundEdit(this, "dedContactPhone", dsBooking, QStringLiteral("Contact Phone"), true);
    dedContactExtension = BoundEdit(this, "dedContactExtension", dsBooking, QStringLiteral("Contact Extension"), true);
    dedLicenceChecked = BoundEdit(this, "dedLicenceChecked", dsClient, QStringLiteral("LICENCE_CHECKED_DT"), true);
    fields->AddItem(dedAddress1, QStringLiteral("Address 1"));
    fields->AddItem(dedAccountNo, QStringLiteral("Account No"));
    fields->AddItem(dedContactName, QStringLiteral("Contact Name"));
    TLayoutGroup* phone = fields->AddGroup(QString(), Qt::Horizontal);
    phone->AddItem(dedContactPhone, QStringLiteral("Contact Phone"));
    phone->AddItem(dedContactExtension, QStringLiteral("Ext"));
    TLayoutGroup* licence = fields->AddGroup(QString(), Qt::Horizontal);
    licence->AddItem(dedLicenceChecked, QStringLiteral("Licence Checked"));
    licence->AddItem(btnCheckLicence);
}

void TfrmBookingNew::BuildClientRequirements()
{
    lcgClientRequirements = new TLayoutGroup(this, QStringLiteral("Client Requirements"), Qt::Vertical);
    lcgClientRequirements->setObjectName(QStringLiteral("lcgClientRequirements"));
    dedChargeFrom = BoundDate(this, "dedChargeFrom", dsBooking, QStringLiteral("Required CO Date"));
    dedChargeTo = BoundDate(this, "dedChargeTo", dsBooking, QStringLiteral("Required CI Date"));
    // The two charge dates above belong to the booking row, the pick-up and return dates to the
    // current vehicle row. The charged period can therefore differ from the time the vehicle is
    // out.
    dedPickUp = BoundDate(this, "dedPickUp", dsVehicles, QStringLiteral("PUDate"));
    dedReturn = BoundDate(this, "dedReturn", dsVehicles, QStringLiteral("ReturnDate"));
    edtChargeFromTime = TimeEdit(this, "edtChargeFromTime");
    edtChargeToTime = TimeEdit(this, "edtChargeToTime");
    edtPickUpTime = TimeEdit(this, "edtPickUpTime");
    edtReturnTime = TimeEdit(this, "edtReturnTime");
    edNoOfDays = new QLineEdit(this);
    edNoOfDays->setObjectName(QStringLiteral("edNoOfDays"));
    edNoOfDays->setReadOnly(true);
    edNoOfDays->setMaximumWidth(50);
    // Builds one line from a bound date and a plain time edit. AExtra is captioned Days, whatever
    // widget is passed, and the Charge From line is the one that uses it.
    const auto row = [this](const QString& ACaption, QWidget* ADate, QWidget* ATime, QWidget* AExtra = nullptr) {
        TLayoutGroup* g = lcgClientRequirements->AddGroup(QString(), Qt::Horizontal);
        g->AddItem(ADate, ACaption);
        g->AddItem(ATime);
        if (AExtra)
            g->AddItem(AExtra, QStringLiteral("Days"));
    };
    row(QStringLiteral("Charge From"), dedChargeFrom, edtChargeFromTime, edNoOfDays);
    row(QStringLiteral("Charge To"), dedChargeTo, edtChargeToTime);
    row(QStringLiteral("Pick Up"), dedPickUp, edtPickUpTime);
    row(QStringLiteral("Return"), dedReturn, edtReturnTime);
    TLayoutGroup* flags = lcgClientRequirements->AddGroup(QString(), Qt::Horizontal);
    chkUseGraceDays = new TQuorvelDBCheckBox(this);
    chkUseGraceDays->setObjectName(QStringLiteral("chkUseGraceDays"));
    chkUseGraceDays->setText(QStringLiteral("Use Grace Days"));
    chkUseGraceDays->SetDataSource(dsBooking);
    chkUseGraceDays->SetDataField(QStringLiteral("USE_GRACE_DAYS"));
    chkPossibleExtension = new TQuorvelDBCheckBox(this);
    chkPossibleExtension->setObjectName(QStringLiteral("chkPossibleExtension"));
    chkPossibleExtension->setText(QStringLiteral("Possible Extension"));
    chkClientNotDriver = new TQuorvelDBCheckBox(this);
    chkClientNotDriver->setObjectName(QStringLiteral("chkClientNotDriver"));
    chkClientNotDriver->setText(QStringLiteral("Client is not a driver!"));
    chkClientNotDriver->SetDataSource(dsBooking);
    chkClientNotDriver->SetDataField(QStringLiteral("Client Not Driver"));
    for (TDBCheckBox* c : {chkUseGraceDays, chkPossibleExtension, chkClientNotDriver})
        c->SetReadOnly(true);
    flags->AddItem(chkUseGraceDays);
    // The layout item is kept besides the check box, because FormShow hides the item when the
    // courtesy system is in use. The same goes for liExpectedMileage below.
    liPossibleExtension = flags->AddItem(chkPossibleExtension);
    flags->AddItem(chkClientNotDriver);
    dedExpectedMileage = BoundEdit(this, "dedExpectedMileage", dsVehicles, QStringLiteral("Expected Mileage"), true);
    dedGraceMinutes = BoundEdit(this, "dedGraceMinutes", dsBooking, QStringLiteral("GRACE_MINUTES"), true);
    TLayoutGroup* mileage = lcgClientRequirements->AddGroup(QString(), Qt::Horizontal);
    liExpectedMileage = mileage->AddItem(dedExpectedMileage, QStringLiteral("Expected Mileage"));
    TLayoutGroup* tracker = lcgClientRequirements->AddGroup(QString(), Qt::Horizontal);
    // The text is just the starting value. UpdateSummaryTab decides during the hire whether this
    // label, the two distances beside it or neither can be seen.
    lblTrackerStatus = new QLabel(QStringLiteral("Tracker Not Fitted"), this);
    lblTrackerStatus->setObjectName(QStringLiteral("lblTrackerStatus"));
    lblEstimatedEndTotal = new QLabel(this);
    lblEstimatedEndTotal->setObjectName(QStringLiteral("lblEstimatedEndTotal"));
    lblToDate = new QLabel(this);
    lblToDate->setObjectName(QStringLiteral("lblToDate"));
    tracker->AddItem(lblTrackerStatus);
    liEstimatedEndTotal = tracker->AddItem(lblEstimatedEndTotal, QStringLiteral("Estimated End Total"));
    liToDate = tracker->AddItem(lblToDate, QStringLiteral("To Date"));
}

void TfrmBookingNew::BuildCharges()
{
    lcgCharges = new TLayoutGroup(this, QStringLiteral("Charges"), Qt::Vertical);
    lcgCharges->setObjectName(QStringLiteral("lcgCharges"));
    cbGroup = new TDBLookupComboBox(this);
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    cbGroup->SetListSource(dsGroup);
    // Key and list field are the same, so the value stored in Required Group is also the text the
    // user reads.
    cbGroup->SetKeyField(QStringLiteral("Group"));
    cbGroup->SetListField(QStringLiteral("Group"));
    cbGroup->SetDataSource(dsBooking);
    cbGroup->SetDataField(QStringLiteral("Required Group"));
    cbGroup->SetReadOnly(true);
    dedDepositRequired = BoundEdit(this, "dedDepositRequired", dsBooking, QStringLiteral("Required Deposit"), true);
    dedGrossTotal = BoundEdit(this, "dedGrossTotal", dsBooking, QStringLiteral("Gross Total"), true);
    edtBalance = new QLineEdit(this);
    edtBalance->setObjectName(QStringLiteral("edtBalance"));
    edtBalance->setReadOnly(true);
    lcgCharges->AddItem(cbGroup, QStringLiteral("Charge Group"));
    lcgCharges->AddItem(dedDepositRequired, QStringLiteral("Deposit Required"));
    lcgCharges->AddItem(dedGrossTotal, QStringLiteral("Gross Total"));
    lcgCharges->AddItem(edtBalance, QStringLiteral("Balance"));
    TLayoutGroup* buttons = lcgCharges->AddGroup(QString(), Qt::Horizontal);
    btnChargeDetails = Button("btnChargeDetails", QStringLiteral("Charge Details"));
    btnFixAll = Button("btnFixAll", QStringLiteral("Fix All"));
    btnCalculator = Button("btnCalculator", QStringLiteral("Calculator"));
    btnRecalc = Button("btnRecalc", QStringLiteral("Recalc !"));
    btnRefresh = Button("btnRefresh", QStringLiteral("Refresh"));
    for (QWidget* b : {btnChargeDetails, btnFixAll, btnCalculator, btnRecalc, btnRefresh})
        buttons->AddItem(b);
    // Both site lookups are created here but not added to the Charges group. They show the site's
    // name and store its id in the vehicle row, so like the lock reason they follow the current
    // vehicle.
    cbPickupSite = new TDBLookupComboBox(this);
    cbPickupSite->setObjectName(QStringLiteral("cbPickupSite"));
    cbReturnSite = new TDBLookupComboBox(this);
    cbReturnSite->setObjectName(QStringLiteral("cbReturnSite"));
    for (auto [combo, field] : {std::pair{cbPickupSite, "PUSite"}, std::pair{cbReturnSite, "ReturnSite"}}) {
        combo->SetListSource(dsSites);
        combo->SetKeyField(QStringLiteral("Site ID"));
        combo->SetListField(QStringLiteral("Site Name"));
        combo->SetDataSource(dsVehicles);
        combo->SetDataField(QString::fromLatin1(field));
        combo->SetReadOnly(true);
    }
}

void TfrmBookingNew::BuildPayments()
{
    lcgPayments = new TLayoutGroup(this, QStringLiteral("Payments"), Qt::Vertical);
    lcgPayments->setObjectName(QStringLiteral("lcgPayments"));
    // The region has to build its controls before the next lines copy its pointers. The copies let
    // this window reach the controls directly; they would go stale if the region ever built them
    // again.
    MoneyRegion()->BuildPayments(lcgPayments);
    grdPayments = MoneyRegion()->grdPayments;
    grdDeposits = MoneyRegion()->grdDeposits;
    btnActionPayments = MoneyRegion()->pbActionPayments;
    btnViewCreditCards = MoneyRegion()->btnViewCreditCards;
}

void TfrmBookingNew::BuildTabs()
{
    pgeMisc = new TPageControl(this);
    pgeMisc->setObjectName(QStringLiteral("pgeMisc"));
    tsSummary = pgeMisc->AddPage(QStringLiteral("Summary"), QStringLiteral("tsSummary"));
    tsAdditionalDrivers = pgeMisc->AddPage(QStringLiteral("Additional Drivers"), QStringLiteral("tsAdditionalDrivers"));
    tsVehicleDetails = pgeMisc->AddPage(QStringLiteral("Vehicle Details"), QStringLiteral("tsVehicleDetails"));
    tsAdditionalInfo = pgeMisc->AddPage(QStringLiteral("Additional Info"), QStringLiteral("tsAdditionalInfo"));
    tsInsurance = pgeMisc->AddPage(QStringLiteral("Insurance"), QStringLiteral("tsInsurance"));
    // In a tab text a single ampersand marks a shortcut letter, so it is doubled here to make the
    // tab read Invoicing & Billing.
    tsInvoicing = pgeMisc->AddPage(QStringLiteral("Invoicing && Billing"), QStringLiteral("tsInvoicing"));
    tsExtensions = pgeMisc->AddPage(QStringLiteral("Extensions"), QStringLiteral("tsExtensions"));
    tsKTN = pgeMisc->AddPage(QStringLiteral("Broker Reference"), QStringLiteral("tsKTN"));
    tsBroker = pgeMisc->AddPage(QStringLiteral("Broker Network"), QStringLiteral("tsBroker"));
    tsContacts = pgeMisc->AddPage(QStringLiteral("Contacts"), QStringLiteral("tsContacts"));
    tsSplitBilling = pgeMisc->AddPage(QStringLiteral("Split Billing"), QStringLiteral("tsSplitBilling"));
    BuildSummaryTab(tsSummary);

    // Gives the page a new vertical layout. A Qt widget holds one layout at a time, so a page must
    // not be passed here twice, nor if it already has a layout.
    const auto fill = [](TTabSheet* APage, QWidget* AContent) {
        auto* l = new QVBoxLayout(APage);
        l->addWidget(AContent);
    };
    grdDrivers = NewGrid(tsAdditionalDrivers, "grdDrivers", dsDrivers,
                         {{"Client No", "Client No"},
                          {"Name2", "Forename"},
                          {"Name", "Surname"},
                          {"LICENCE_CHECKED_DT", "Licence Checked"}});
    fill(tsAdditionalDrivers, grdDrivers);
    grdVehicles = NewGrid(tsVehicleDetails, "grdVehicles", dsVehicles,
                          {{"SeqNo", "Seq"},
                           {"CURRENT_REG_NO", "Reg No"},
                           {"Status", "Status"},
                           {"PUDate", "Pick Up"},
                           {"PUTime", "Time"},
                           {"ReturnDate", "Return"},
                           {"ReturnTime", "Time"},
                           {"PUSite", "PU Site"},
                           {"ReturnSite", "Return Site"}});
    fill(tsVehicleDetails, grdVehicles);
    // Called after fill, so the region finds the page with its layout and the vehicle grid already
    // in place.
    VehicleRegion()->Build(tsVehicleDetails);
    BrokerRegion()->Build(tsKTN, tsBroker);
    InsuranceRegion()->Build(tsInsurance);
    AdditionalInfoTab()->Build(tsAdditionalInfo);
    MoneyRegion()->BuildInvoicingTab(tsInvoicing);
    MoneyRegion()->BuildExtensionsTab(tsExtensions);
    MoneyRegion()->BuildSplitBillingTab(tsSplitBilling);
    // Copied after the region has built the invoicing and extensions tabs. ApplySettingsAtCreate
    // uses grdInvoices without a null test, so it depends on this line having run.
    grdInvoices = MoneyRegion()->grdInvoices;
    grdExtensions = MoneyRegion()->grdExtensions;
    lcgBilling = MoneyRegion()->lcgBilling;
    grdContacts = NewGrid(tsContacts, "grdContacts", dsContacts,
                          {{"CONTACT_NAME", "Name"}, {"CONTACT_PHONE", "Phone"}, {"CONTACT_EMAIL", "E-mail"}});
    fill(tsContacts, grdContacts);
}

void TfrmBookingNew::BuildSummaryTab(TTabSheet* APage)
{
    auto* layout = new QGridLayout(APage);
    // Most of these fields read the summary dataset, which BuildSummaryDataSet fills, so they
    // change when that is rebuilt. Those bound to dsBooking follow the booking row directly.
    const auto edit = [this](const char* AName, TDataSource* ASource, const char* AField) {
        return BoundEdit(this, AName, ASource, QString::fromLatin1(AField), true);
    };
    lcgSummaryDrivers = new TLayoutGroup(APage, QStringLiteral("Drivers"));
    dedPrimaryDriver = edit("dedPrimaryDriver", dsSummary, "PrimaryDriver");
    dedDriverCount = edit("dedDriverCount", dsSummary, "AdditionalDriverCount");
    liPrimaryDriver = lcgSummaryDrivers->AddItem(dedPrimaryDriver, QStringLiteral("Primary Driver"));
    liDriverCount = lcgSummaryDrivers->AddItem(dedDriverCount, QStringLiteral("No. of Drivers"));

    lcgSummaryVehicle = new TLayoutGroup(APage, QStringLiteral("Vehicle Details"));
    dedRegNo = edit("dedRegNo", dsSummary, "RegNo");
    dedMake = edit("dedMake", dsSummary, "Make");
    dedDelCol = edit("dedDelCol", dsSummary, "DelColRequired");
    dedMileageAllowance = edit("dedMileageAllowance", dsBooking, "MILEAGE_ALLOWANCE_DISPLAY");
    dedVehicleCount = edit("dedVehicleCount", dsSummary, "VehicleCount");
    chkVehicleLocked = new TQuorvelDBCheckBox(this);
    chkVehicleLocked->setObjectName(QStringLiteral("chkVehicleLocked"));
    chkVehicleLocked->setText(QStringLiteral("Vehicle Locked"));
    chkVehicleLocked->SetDataSource(dsVehicles);
    chkVehicleLocked->SetDataField(QStringLiteral("Lock Allocated Reg No"));
    chkVehicleLocked->SetReadOnly(true);
    liRegNo = lcgSummaryVehicle->AddItem(dedRegNo, QStringLiteral("Reg No"));
    liMake = lcgSummaryVehicle->AddItem(dedMake, QStringLiteral("Make / Model"));
    liDelCol = lcgSummaryVehicle->AddItem(dedDelCol, QStringLiteral("Delivery / Collection"));
    liMileageAllowance = lcgSummaryVehicle->AddItem(dedMileageAllowance, QStringLiteral("Mileage Allowance"));
    liVehicleCount = lcgSummaryVehicle->AddItem(dedVehicleCount, QStringLiteral("Vehicle Count"));
    lcgSummaryVehicle->AddItem(chkVehicleLocked);

    lcgSummaryUnconfirmed = new TLayoutGroup(APage, QStringLiteral("Unconfirmed"));
    dedUnconfirmedUntil = edit("dedUnconfirmedUntil", dsBooking, "UNCONFIRMED_UNTIL");
    lcgSummaryUnconfirmed->AddItem(dedUnconfirmedUntil, QStringLiteral("Reverts to Enquiry on"));

    lcgSummaryInsurance = new TLayoutGroup(APage, QStringLiteral("Insurance"));
    dedInsuranceType = edit("dedInsuranceType", dsSummary, "InsuranceType");
    dedExcess = edit("dedExcess", dsSummary, "COIExcess");
    liInsuranceType = lcgSummaryInsurance->AddItem(dedInsuranceType, QStringLiteral("Type"));
    liExcess = lcgSummaryInsurance->AddItem(dedExcess, QStringLiteral("Excess"));
    lcgSummaryExpiry = lcgSummaryInsurance->AddGroup(QString());
    dedExpiry = edit("dedExpiry", dsSummary, "COIExpiry");
    liExpiry = lcgSummaryExpiry->AddItem(dedExpiry, QStringLiteral("Expiry"));

    lcgSummaryChannel = new TLayoutGroup(APage, QStringLiteral("Sales Channel"));
    dedChannel = edit("dedChannel", dsBooking, "CHANNEL");
    lcgSummaryChannel->AddItem(dedChannel, QStringLiteral("Channel"));
    lcgSummaryCharges = new TLayoutGroup(APage, QStringLiteral("Charge Details"));
    dedChargeRate = edit("dedChargeRate", dsBooking, "TARIFF_RATE_NAME");
    liChargeRate = lcgSummaryCharges->AddItem(dedChargeRate, QStringLiteral("Charge Rate"));
    // These captions work as links: the filter sends their mouse events to eventFilter. That
    // method goes through the same list of items, so an item added here must be added there too,
    // or it gets the hand pointer and no action.
    for (TLayoutItem* item : {liPrimaryDriver, liDriverCount, liRegNo, liMake, liDelCol, liMileageAllowance,
                              liVehicleCount, liInsuranceType, liExcess, liExpiry, liChargeRate})
        if (QLabel* caption = item->CaptionLabel()) {
            caption->setCursor(Qt::PointingHandCursor);
            caption->installEventFilter(this);
        }

    lcgSystemStatus = new TLayoutGroup(APage, QStringLiteral("System Status"), Qt::Horizontal);
    lcgSystemStatus->setObjectName(QStringLiteral("lcgSystemStatus"));
    acCheckRiskStatus = new QAction(QStringLiteral("Risk"), this);
    acCheckRiskStatus->setObjectName(QStringLiteral("acCheckRiskStatus"));
    acCheckMobileStatus = new QAction(QStringLiteral("Mobile"), this);
    acCheckMobileStatus->setObjectName(QStringLiteral("acCheckMobileStatus"));
    btnRiskStatus = Button("btnRiskStatus", QStringLiteral("Risk"));
    btnMobileStatus = Button("btnMobileStatus", QStringLiteral("Mobile"));
    for (auto [button, action] :
         {std::pair{btnRiskStatus, acCheckRiskStatus}, std::pair{btnMobileStatus, acCheckMobileStatus}}) {
        button->SetAction(action);
        // Button leaves new buttons disabled, but a click on either of these repeats its check, so
        // they are enabled here. They are also hidden one by one, since ShowRiskAndMobileStatus
        // later asks whether the risk button itself is hidden.
        button->setEnabled(true);
        button->setVisible(false);
        lcgSystemStatus->AddItem(button);
    }
    connect(acCheckRiskStatus, &QAction::triggered, this, &TfrmBookingNew::CheckRiskStatus);
    connect(acCheckMobileStatus, &QAction::triggered, this, &TfrmBookingNew::CheckMobileStatus);
    // Shown only when a status check failed.
    lcgSystemStatus->setVisible(false);

    layout->addWidget(lcgSummaryDrivers, 0, 0);
    layout->addWidget(lcgSummaryVehicle, 0, 1, 2, 1);
    layout->addWidget(lcgSummaryInsurance, 0, 2);
    layout->addWidget(lcgSummaryCharges, 0, 3);
    layout->addWidget(lcgSummaryUnconfirmed, 1, 0);
    layout->addWidget(lcgSummaryChannel, 1, 2);
    layout->addWidget(lcgSystemStatus, 1, 3);
    layout->setRowStretch(2, 1);
}

// Makes the full set of buttons whatever the booking's status; UpdateCommandButtons shows or hides
// them later by walking through the two groups. A new command button needs a place in the upper or
// lower row and an entry in OfferedCommands, or it stays hidden.
void TfrmBookingNew::BuildFooterAndCommands()
{
    lcgFooter = new TLayoutGroup(this, QString(), Qt::Horizontal);
    lcgFooter->setObjectName(QStringLiteral("lcgFooter"));
    btnNewNote = Button("btnNewNote", QStringLiteral("New Note"));
    btnViewNotes = Button("btnViewNotes", QStringLiteral("View Notes"));
    btnNewTask = Button("btnNewTask", QStringLiteral("New Task"));
    btnViewHistory = Button("btnViewHistory", QStringLiteral("View History"));
    btnSendQuoteEmail = Button("btnSendQuoteEmail", QStringLiteral("Send Quote Email"));
    for (QWidget* b : {btnNewNote, btnViewNotes, btnNewTask, btnViewHistory, btnSendQuoteEmail})
        lcgFooter->AddItem(b);

    // Two rows, so that the window fits a laptop's screen.
    lcgCommandButtons = new TLayoutGroup(this, QString(), Qt::Vertical);
    lcgCommandButtons->setObjectName(QStringLiteral("lcgCommandButtons"));
    btnPrint = Button("btnPrint", QStringLiteral("Print"));
    btnSaveAsBooking = Button("btnSaveAsBooking", QStringLiteral("Save as Booking"));
    btnOK = Button("btnOK", QStringLiteral("OK"));
    btnCancel = Button("btnCancel", QStringLiteral("Cancel"));
    btnBack = Button("btnBack", QStringLiteral("Back"));
    btnExtendHire = Button("btnExtendHire", QStringLiteral("Extend Hire"));
    btnCancelBooking = Button("btnCancelBooking", QStringLiteral("Cancel Booking"));
    btnSaveAsEnquiry = Button("btnSaveAsEnquiry", QStringLiteral("Save as Enquiry"));
    btnUnconfirmed = Button("btnUnconfirmed", QStringLiteral("Unconfirmed"));
    btnVISClaim = Button("btnVISClaim", QStringLiteral("VIS Claim"));
    btnRiskCheck = Button("btnRiskCheck", QStringLiteral("Quorvel Risk Check"));
    btnMakeRiskReport = Button("btnMakeRiskReport", QStringLiteral("Make Risk Report"));
    btnViewMobileJobs = Button("btnViewMobileJobs", QStringLiteral("View Mobile Jobs"));
    btnCreateMobileJob = Button("btnCreateMobileJob", QStringLiteral("Create Mobile Job"));
    btnViewDocuments = Button("btnViewDocuments", QStringLiteral("View Documents"));
    btnCheckIn = Button("btnCheckIn", QStringLiteral("Check In"));
    btnCheckOut = Button("btnCheckOut", QStringLiteral("Check Out"));
    btnCompleteBooking = Button("btnCompleteBooking", QStringLiteral("Complete Booking"));
    btnConfirm = Button("btnConfirm", QStringLiteral("Confirm"));
    btnAccept = Button("btnAccept", QStringLiteral("Accept"));
    btnReject = Button("btnReject", QStringLiteral("Reject"));
    TLayoutGroup* upper = lcgCommandButtons->AddGroup(QString(), Qt::Horizontal);
    for (QWidget* b : {btnPrint, btnSaveAsBooking, btnBack, btnExtendHire, btnCancelBooking, btnSaveAsEnquiry,
                       btnUnconfirmed, btnVISClaim, btnRiskCheck, btnMakeRiskReport})
        upper->AddItem(b);
    TLayoutGroup* lower = lcgCommandButtons->AddGroup(QString(), Qt::Horizontal);
    for (QWidget* b : {btnViewMobileJobs, btnCreateMobileJob, btnViewDocuments, btnCheckIn, btnCheckOut,
                       btnCompleteBooking, btnConfirm, btnAccept, btnReject, btnOK, btnCancel})
        lower->AddItem(b);
    // The default button answers the Enter key in a dialog, so Enter saves and closes through OK
    // while that button is enabled.
    btnOK->setDefault(true);
}

void TfrmBookingNew::ApplySettingsAtCreate()
{
    // Without a configuration manager both rules below count as off: the outstanding balance
    // column is hidden and the licence date keeps its normal colour.
    TQuorvelConfigManager* config = Config();
    // 4. The invoices' outstanding balance.
    if (TGridColumn* ob = grdInvoices->ColumnForField(QStringLiteral("OUTSTANDING_BALANCE")))
        ob->SetVisible(config && config->InvoiceConfigGroup()->GetInvoiceDisplayOutstandingBalance());
    // 5. Licence-check colouring for a private client.
    const bool enforce = config && config->ClientDetailsSettingsConfigGroup()->GetClientDetailsLicenceCheckEnforce();
    // Whatever is not exactly C after trimming counts as private here, an empty client type
    // included. The colour and caption are set when the window is created and not worked out again
    // by DoAllUI.
    if (enforce && FieldText(m_booking->qryBKClient(), QStringLiteral("Client Type")).trimmed() != u"C") {
        SetControlColor(dedLicenceChecked, LicenceCheckRequiredColour);
        if (TGridColumn* c = grdDrivers->ColumnForField(QStringLiteral("LICENCE_CHECKED_DT")))
            c->SetCaption(QStringLiteral("Licence Checked !"));
    }
}

void TfrmBookingNew::FormShow()
{
    TLogger* log = TQuorvelLogger::GetLogger();
    // Two timers run side by side: the stage timer is reported after the individual steps, the
    // other once at the end for the whole opening.
    const QString all = QStringLiteral("TfrmBookingNew.FormShowAll"), stage = QStringLiteral("TfrmBookingNew.FormShow");
    log->StartTimer(all);
    log->StartTimer(stage);
    // 1.
    TfrmBaseFormClass::FormShow();
    // The width is known by now, so the window is centred at the top of a low screen. With 1280
    // pixels available and a window 1100 wide, the left edge goes to (1280 - 1100) / 2 = 90.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && screen->availableGeometry().height() < 770 && height() > 730)
        move((screen->availableGeometry().width() - width()) / 2, 0);
    // The constructor has already made this page active, so setting it again need not count as a
    // change. TabChanged is therefore called directly to fill the summary.
    pgeMisc->SetActivePage(tsSummary);
    TabChanged();
    log->StopTimer(stage, QStringLiteral("AfterTabChange"));
    // 2.
    FillInClientName();
    log->StopTimer(stage, QStringLiteral("FillInClientName"));
    // 3.
    ShowTimes();
    // 4.
    RefreshBalance();
    log->StopTimer(stage, QStringLiteral("RefreshBalance"));
    // 5.
    if (TitledCentralReservation(m_booking)) {
        // The caption is rebuilt from m_baseCaption in every branch that sets it, so showing the
        // window again does not add a second suffix.
        SetCaption(m_baseCaption + QStringLiteral(" : Central Res. Booking"));
    } else if (m_booking->GetIsBrokerBooking() && !m_booking->BrokerSystem) {
        // The name is fetched in the background and the caption is completed when it arrives, so
        // opening the window does not wait for it. A broker booking with BrokerSystem set goes to
        // the last branch instead.
        StartSchemeNameRequest();
    } else {
        SetCaption(m_baseCaption + QStringLiteral(" : Site Booking"));
    }
    // 6.
    DoAllUI();
    log->StopTimer(stage, QStringLiteral("DoAllUI"));
    // A failure in the special fields is shown and then left behind. Let out of here, it would
    // skip the remaining steps, among them the tab rules and the reload listener.
    try {
        m_booking->DisplaySpecialFields();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
    }
    log->StopTimer(stage, QStringLiteral("After fCSBOOKING.DisplaySpecialFields"));
    // 7.
    if (edtClientName->isVisible() && edtClientName->isEnabled())
        edtClientName->setFocus();
    SecurityData()->Topic = QStringLiteral("Booking");
    SecurityData()->TopicId = m_booking->GetBookingNo();
    SecurityData()->Reference = m_booking->GetBookingNo();
    log->StopTimer(stage, QStringLiteral("AfterOnFocus"));
    // 8. The notes flagged to alert on entering the booking.
    if (m_booking->GetBookingExists()) {
        // Caught for the same reason as above: a problem with the notes must not keep the rest of
        // the window from being set up.
        try {
            ShowBookingAlertNotes(m_booking->GetBookingNo(), m_booking->GetTrimmedClientNo(),
                                  m_booking->GetRegistrationNo(), 0);
        } catch (const Exception& e) {
            MessageDlg(e.Message(), mtError, {mbOK});
        }
    }
    log->StopTimer(stage, QStringLiteral("NoteCheck"));
    // 9.
    TQuorvelConfigManager* config = Config();
    // Tariff system 2 is what this window treats as portal pricing: the billing group is hidden
    // and the grace minutes cannot be edited.
    const bool portalPricing = m_booking->GetTariffSystem() == 2;
    lcgBilling->setVisible(!portalPricing);
    if (portalPricing)
        dedGraceMinutes->setEnabled(false);
    // The two tabs are hidden, not removed, so the pointers to their pages and controls stay valid
    // and the regions can go on updating them.
    pgeMisc->setTabVisible(tsKTN->PageIndex(), m_booking->GetIsKtnBooking());
    pgeMisc->setTabVisible(tsBroker->PageIndex(), m_booking->BrokerSystem);
    log->StopTimer(stage, QStringLiteral("BookingAction"));
    // 10. The module loaded the billing and split-billing configurations with the booking, and
    // applies the client's default split billing when it loads the client.
    const bool courtesy = config && config->GeneralSettingsConfigGroup()->GetGeneralCourtesySystem();
    liPossibleExtension->SetVisible(!courtesy);
    liExpectedMileage->SetVisible(!courtesy);
    liMileageAllowance->SetVisible(!courtesy);
    if (cbPickupSite->isEnabled())
        UpdateSiteGroup();
    log->StopTimer(stage, QStringLiteral("UI Stuff"));
    // 11-12.
    ShowRiskAndMobileStatus();
    // 13.
    btnRecalc->setVisible(m_booking->GetIsRecalcPending());
    UpdateNotesCaption();
    log->StopTimer(stage, QStringLiteral("Booking Display Total"));
    // 14.
    if (!m_listenerId)
        m_listenerId = m_booking->AddReloadListener([self = QPointer<TfrmBookingNew>(this)](int) {
            // The listener is added at the first showing and its id keeps later showings from
            // adding another. It holds a weak pointer, which turns null when the window is
            // destroyed, so a reload after that does nothing here.
            if (!self)
                return;
            // A reload may change the vehicle's group without changing the status text.
            self->ApplyStatusLook();
            // Called whatever ApplyStatusLook returned. StatusChanged would stop when status and
            // group mark are the same as before, yet a reload may have brought other changes, such
            // as new dates.
            self->DoAllUI();
        });
    if (m_booking->GetBookingExists())
        m_booking->OpenCreditCards();
    // Active is tested first because the cards are opened above for a stored booking only; for one
    // not yet stored the dataset may be closed, and the button is then hidden.
    btnViewCreditCards->setVisible(m_booking->qryCreditCards()->Active() && !m_booking->qryCreditCards()->IsEmpty());
    log->StopTimer(all, QStringLiteral("Shown"));
}

void TfrmBookingNew::ShowTimes()
{
    const auto show = [](QLineEdit* AEdit, TDataSet* ADataSet, const char* AField) {
        // The times are stored as text, so they are parsed and written out again in one form. In
        // this format nn stands for minutes and seconds are dropped: 09:30:45 is shown as 09:30.
        const TDateTime t = StrToTimeOrDefault(FieldText(ADataSet, QString::fromLatin1(AField)));
        AEdit->setText(FormatDateTime(QStringLiteral("hh:nn"), t));
    };
    show(edtChargeFromTime, m_booking->qryBooking(), "Required CO Time");
    show(edtChargeToTime, m_booking->qryBooking(), "Required CI Time");
    // Pick-up and return are shown for the first vehicle, so the dataset is moved there before the
    // two reads below. The move is lasting: controls bound to dsVehicles show that row afterwards
    // too.
    if (m_booking->qryBookVehicle()->Active())
        m_booking->GotoFirstBookVehicle();
    show(edtPickUpTime, m_booking->qryBookVehicle(), "PUTime");
    show(edtReturnTime, m_booking->qryBookVehicle(), "ReturnTime");
    if (m_booking->qryBooking()->Active()) {
        const TDateTime from = m_booking->GetChargeFromDateTime(), to = m_booking->GetChargeToDateTime();
        // The number of days is worked out from the grace minutes, the client and the charge
        // period each time, and is displayed without being written to the booking. It must be
        // asked for again after the period changes, as ExtendHireClicked does through ShowTimes.
        const int days = TTariffManager::GetInstance()->CalculateChargeableDays(
            FieldInt(m_booking->qryBooking(), QStringLiteral("GRACE_MINUTES")), m_booking->GetTrimmedClientNo(), from,
            to);
        edNoOfDays->setText(QString::number(days));
    }
}

// Shows the client and the warnings that go with it. The on-stop message appears at each call, so
// calling this for a mere refresh would show it to the user again; DoAllUI is the method for that.
void TfrmBookingNew::FillInClientName()
{
    if (m_booking->GetHasClient())
        edtClientName->setText(m_booking->GetClientName());
    if (m_booking->GetClientOnStop())
        MessageDlg(m_booking->GetStatusIsPreHire() ? QStringLiteral(
                       "This client is ON STOP and cannot be checked out without an overriding password")
                                                   : QStringLiteral("This client is ON STOP"),
                   mtWarning, {mbOK});
    // Yes is stored as -1 in this field, so comparing with 1 would never mark the order reference.
    if (FieldInt(m_booking->qryBKClient(), QStringLiteral("ORDER_REF_MANDATORY")) == -1)
        SetControlColor(dedOrderRef, clYellow);
    DoAllUI();
}

// Payments are opened before the balance is shown, and the money region is refreshed last. Nothing
// happens while the booking dataset is closed, so commands may call this without testing first.
void TfrmBookingNew::RefreshBalance()
{
    if (!m_booking->qryBooking()->Active())
        return;
    m_booking->OpenPayments(false);
    ShowBalance();
    MoneyRegion()->RefreshBalance();
}

// Applies the rules for the booking's present state to the whole window. It does nothing while the
// booking is closed or being reloaded, when the fields could not be relied on. The steps work from
// the datasets and not from the previous look, so the method can be repeated freely.
void TfrmBookingNew::DoAllUI()
{
    if (!m_booking->qryBooking()->Active() || m_booking->Reloading)
        return;
    UpdateInsurancePanel();
    UpdateClientGroup();
    UpdateCommandButtons();
    UpdateClientRequirements();
    UpdateSiteGroup();
    UpdateVehicleTab();
    UpdateMiscellaneousRules();
    UpdatePaymentsAction();
    UpdateBrokerDriverButtons();
    UpdateBrokerTab();
    // Rebuilt after the update methods have run, and before the signal, so whoever handles
    // AllUIUpdated finds the summary dataset already renewed.
    m_booking->BuildSummaryDataSet();
    emit AllUIUpdated();
}

// Locks bound controls and disables buttons, the starting point from which a region applies its
// rules. Plain line edits, such as the client name and the times, match neither test and keep the
// read-only state they were built with.
void TfrmBookingNew::SetReadOnlyGroup(TLayoutGroup* AGroup)
{
    for (QWidget* w : AGroup->Controls()) {
        if (auto* db = dynamic_cast<TDBControl*>(w))
            db->SetReadOnly(true);
        else if (auto* b = qobject_cast<TQuorvelButton*>(w))
            b->setEnabled(false);
    }
}

void TfrmBookingNew::UpdateInsurancePanel()
{
    InsuranceRegion()->UpdateInsurancePanel();
}
void TfrmBookingNew::UpdateClientGroup()
{
    // The lock has to come before the region's rules. In the other order it would undo them, and
    // without it a control opened for an earlier status could stay open when the rules no longer
    // allow it. The methods for requirements, sites, the vehicle lock and Fix All follow the same
    // pattern.
    SetReadOnlyGroup(lcgClient);
    ClientRegion()->UpdateClientGroup();
}
void TfrmBookingNew::UpdateCommandButtons()
{
    // Must come before the IsServed tests below, because this is where actions are attached to the
    // buttons. After the first pass it returns at once.
    ConnectCommands();
    btnVISClaim->setText(QStringLiteral("Make ") + m_booking->GetVISProductName() + QStringLiteral(" Claim"));
    const QList<QWidget*> offered = OfferedCommands();
    // Only the offered buttons show; one whose action is not served yet shows disabled.
    for (QWidget* w : lcgCommandButtons->Controls()) {
        // Being offered decides whether a button is seen, being served whether it can be pressed.
        // An offered button without an action is visible but disabled; one with an action that the
        // status does not offer is hidden.
        const bool on = offered.contains(w);
        w->setEnabled(on && IsServed(w));
        w->setVisible(on);
    }
    const bool stored = m_booking->GetBookingExists();
    // Notes, tasks and history hang on a stored booking, so those buttons wait until there is one.
    // The quote e-mail is the exception, as its action saves the booking itself before sending.
    for (QWidget* w : lcgFooter->Controls())
        w->setEnabled(IsServed(w) && (stored || w == btnSendQuoteEmail));
    for (QWidget* w : lcgCommandButtons->Controls() + lcgFooter->Controls())
        if (!IsServed(w))
            w->setToolTip(QStringLiteral("Not available in this installation yet"));
}
void TfrmBookingNew::UpdateClientRequirements()
{
    SetReadOnlyGroup(lcgClientRequirements);
    DatesRegion()->UpdateClientRequirements();
}
void TfrmBookingNew::UpdateSiteGroup()
{
    cbPickupSite->SetReadOnly(true), cbReturnSite->SetReadOnly(true);
    VehicleRegion()->UpdateSiteGroup();
}
void TfrmBookingNew::UpdateVehicleTab()
{
    chkVehicleLocked->SetReadOnly(true);
    VehicleRegion()->UpdateVehicleTab();
}
void TfrmBookingNew::UpdateMiscellaneousRules()
{
    btnFixAll->setEnabled(false);
    DatesRegion()->UpdateFixAll();
}
void TfrmBookingNew::UpdatePaymentsAction()
{
    MoneyRegion()->UpdatePaymentsAction();
}
void TfrmBookingNew::UpdateBrokerDriverButtons() {}
void TfrmBookingNew::UpdateBrokerTab()
{
    BrokerRegion()->UpdateBrokerTab();
}
void TfrmBookingNew::UpdateInvoicingTab()
{
    MoneyRegion()->UpdateInvoicingTab();
}

// Runs whenever the text of dedStatus changes. The full refresh follows only if the look really
// changed, so rebinding the edit to the same status costs little.
void TfrmBookingNew::StatusChanged()
{
    if (ApplyStatusLook())
        DoAllUI();
}

// Returns true when the look had to change. Status and out-of-group mark are remembered together,
// so a vehicle that leaves its group during ON HIRE is recoloured though the status text is the
// same.
bool TfrmBookingNew::ApplyStatusLook()
{
    const QString status = dedStatus->text().trimmed().toUpper();
    const bool outOfGroup = m_booking->qryBooking()->Active() && m_booking->GetIsOutOfGroup();
    if (status == m_lastStatus && outOfGroup == m_lastOutOfGroup)
        return false;
    m_lastStatus = status;
    m_lastOutOfGroup = outOfGroup;
    TGlobalCC* cache = GlobalCC();
    // A booking with status CENTRAL is offered for acceptance at a site that is not central
    // reservations; with no cache the site counts as such. When DoAllUI follows,
    // UpdateCommandButtons sets both buttons again from OfferedCommands.
    const bool offerToSite = status == u"CENTRAL" && !(cache && cache->ThisSiteIsCRes());
    btnAccept->setVisible(offerToSite);
    btnReject->setVisible(offerToSite);
    // The out-of-group colour takes precedence over the one for the status, whatever that status
    // is.
    m_legend->ApplyToEdit(dedStatus, outOfGroup ? QStringLiteral("OutOfGroup") : status);
    return true;
}

void TfrmBookingNew::UpdateSummaryTab()
{
    m_booking->BuildSummaryDataSet();
    TDataSet* summary = m_booking->mtSummaryDetails();
    // A value of -1 means yes. With the client's own insurance the expiry is shown and the excess
    // hidden, otherwise the reverse, so one of the two is in view.
    const bool clientInsurance = FieldInt(m_booking->qryBooking(), QStringLiteral("Use_Client_INS")) == -1;
    lcgSummaryExpiry->setVisible(clientInsurance);
    liExcess->SetVisible(!clientInsurance);
    liVehicleCount->SetVisible(FieldInt(summary, QStringLiteral("VehicleCount")) > 1);
    lcgSummaryChannel->setVisible(!FieldText(m_booking->qryBooking(), QStringLiteral("CHANNEL")).trimmed().isEmpty());
    TQuorvelConfigManager* config = Config();
    // A negative number of hours hides the unconfirmed group, and so does a missing configuration
    // through the -1. Zero hours still shows it for a booking with status UNCONFIRMED.
    const int hours = config ? config->BookingConfigGroup()->GetBookingUnconfirmedBookingsLastForHours() : -1;
    lcgSummaryUnconfirmed->setVisible(m_booking->GetStatus() == u"UNCONFIRMED" && hours >= 0);

    // The tracker, during the hire only.
    const bool duringHire = m_booking->GetStatusIsDuringHire();
    // HasRows guards the field access: with no summary row the tracker counts as not fitted and
    // estimateField below stays null.
    const bool fitted = HasRows(summary) && summary->FieldByName(QStringLiteral("TRACKER_FITTED"))->AsBoolean();
    TField* estimateField =
        HasRows(summary) ? summary->FieldByName(QStringLiteral("ESTIMATED_TOTAL_DISTANCE")) : nullptr;
    // Both start as false and are applied at the very end, so the paths that do not set them, such
    // as a booking not on hire or a tracker with an error, hide the distances left by an earlier
    // refresh.
    bool showDistances = false, showEstimate = false;
    lblTrackerStatus->setVisible(duringHire);
    if (duringHire && fitted) {
        // A null estimate is kept apart from zero. With null the distances stay hidden and no
        // error is shown; with zero they can be shown as a real figure.
        const bool known = estimateField && !estimateField->IsNull();
        const int estimate = known ? estimateField->AsInteger() : 0;
        // A negative estimate stands for a tracker error and is shown as red text in place of the
        // distances. With an estimate that is null, zero or above, the status label is emptied and
        // hidden.
        if (known && estimate < 0) {
            lblTrackerStatus->setText(QStringLiteral("Tracker Mileage Error"));
            SetOverMileageLook(lblTrackerStatus, true);
        } else {
            lblTrackerStatus->setText(QString());
            lblTrackerStatus->setVisible(false);
            // The distance to date needs a known estimate, and the projected total also needs the
            // clock to be past the pick-up. The difference is in days: six hours into the hire it
            // is 0.25, which is enough.
            showDistances = known;
            // Before a day of the hire has passed there is no rate to project from.
            showEstimate = known && m_booking->Clock().Value() - m_booking->GetPickupDateTime().Value() > 0;
            lblEstimatedEndTotal->setText(QString::number(estimate));
            lblToDate->setText(QString::number(FieldInt(summary, QStringLiteral("DISTANCE_TO_DATE"))));
            // The warning look needs the estimate to be above the agreed mileage. With 1000
            // expected, an estimate of 1200 turns red and bold, while exactly 1000 stays black.
            const int expected = FieldInt(m_booking->qryBookVehicle(), QStringLiteral("Expected Mileage"));
            SetOverMileageLook(lblEstimatedEndTotal, expected < estimate);
        }
    } else if (duringHire) {
        // Text and look are both set again, because an earlier refresh may have left the red error
        // text in the same label.
        lblTrackerStatus->setText(QStringLiteral("Tracker Not Fitted"));
        SetOverMileageLook(lblTrackerStatus, false);
    }
    liEstimatedEndTotal->SetVisible(showEstimate);
    liToDate->SetVisible(showDistances);
}

// Loads or refreshes what the active tab shows, so a tab's data is fetched when the tab is opened.
// Pages not named here need nothing at that moment. It is also called directly, after a check-out
// for instance, to renew the page in view.
void TfrmBookingNew::TabChanged()
{
    TTabSheet* page = pgeMisc->ActivePage();
    // Split billing shares this branch because it needs the list of drivers to be open as well.
    if (page == tsAdditionalDrivers || page == tsSplitBilling) {
        m_booking->OpenAdditionalDriverList(false);
    } else if (page == tsInsurance) {
        UpdateInsurancePanel();
    } else if (page == tsInvoicing) {
        UpdateInvoicingTab();
    } else if (page == tsExtensions) {
        m_booking->OpenBookingExtensions(false);
    } else if (page == tsSummary) {
        if (m_booking->qryBooking()->Active())
            UpdateSummaryTab();
    } else if (page == tsBroker) {
        UpdateBrokerTab();
    } else if (page == tsContacts) {
        // The contacts are opened first and attached to the grid's source afterwards, so the grid
        // gets a dataset that is ready to show.
        m_booking->OpenBookingContacts();
        dsContacts->SetDataSet(m_booking->qBookingContacts());
    }
}

// Starts the checks that apply to this site. They answer through callbacks, so the method can
// return before a result is known, and a failure that comes later brings its own button into view.
void TfrmBookingNew::ShowRiskAndMobileStatus()
{
    TQuorvelConfigManager* config = Config();
    if (config && config->QuorvelNetworkConfigGroup()->GetQuorvelNetworkDriverRiskEnabled()) {
        if (m_newBooking) {
            // A booking that is not on the server yet has no risk to look up.
            SetStatusImage(acCheckRiskStatus, btnRiskStatus, m_riskImage, imgPassed);
            // RiskCheckClicked refuses to run while this flag is false, so it is set here as well,
            // where no check is started that could set it.
            m_booking->RiskSystemAvailable = true;
        } else {
            CheckRiskStatus();
        }
    }
    // With mobile off, the group is hidden unless the risk button has been brought out. isHidden
    // asks for the button's own state; isVisible would also be false just because the window or
    // the group is not on screen.
    if (m_booking->GetIsMobileEnabledForSite())
        CheckMobileStatus();
    // A risk check that has already failed keeps its button in view.
    else if (btnRiskStatus->isHidden())
        lcgSystemStatus->setVisible(false);
}

// Serves both the opening of the window and a click on the risk button, which repeats the check.
// The image goes to working first, then one of the two callbacks settles it.
void TfrmBookingNew::CheckRiskStatus()
{
    SetStatusImage(acCheckRiskStatus, btnRiskStatus, m_riskImage, imgWorking);
    // The answer may come after the window has gone: it then touches nothing.
    const QPointer<TfrmBookingNew> self(this);
    m_booking->CheckRiskStatus(
        [self](bool AHasRisk) {
            if (!self)
                return;
            self->SetStatusImage(self->acCheckRiskStatus, self->btnRiskStatus, self->m_riskImage, imgPassed);
            self->m_booking->RiskSystemAvailable = true;
            // The check passing means that the risk system answered, not that the driver has no
            // risk. That second result is shown by the colour of the Risk Check button.
            self->btnRiskCheck->SetColor(AHasRisk ? clRed : clBtnFace);
        },
        [self] {
            if (!self)
                return;
            // A button is brought into view by a failure and is not hidden again by a later
            // success; its image then changes to the tick. The flag below blocks RiskCheckClicked
            // until a check gets an answer.
            self->ShowStatusButton(self->btnRiskStatus);
            self->SetStatusImage(self->acCheckRiskStatus, self->btnRiskStatus, self->m_riskImage, imgFailed);
            self->m_booking->RiskSystemAvailable = false;
        });
}

// The callbacks come in the opposite order from CheckRiskStatus: failure first, success second.
// Neither takes a parameter, so swapping them would compile and show the wrong image.
void TfrmBookingNew::CheckMobileStatus()
{
    SetStatusImage(acCheckMobileStatus, btnMobileStatus, m_mobileImage, imgWorking);
    const QPointer<TfrmBookingNew> self(this);
    m_booking->CheckMobileStatus(
        [self] {
            if (!self)
                return;
            self->ShowStatusButton(self->btnMobileStatus);
            self->SetStatusImage(self->acCheckMobileStatus, self->btnMobileStatus, self->m_mobileImage, imgFailed);
        },
        [self] {
            if (self)
                self->SetStatusImage(self->acCheckMobileStatus, self->btnMobileStatus, self->m_mobileImage, imgPassed);
        });
}

// The value is kept in AImage because the state cannot be read back from an icon. Passed and
// failed have their own pictures and other values get the reload one. Action and button are both
// set, so they agree.
void TfrmBookingNew::SetStatusImage(QAction* AAction, TQuorvelButton* AButton, int& AImage, int AValue)
{
    AImage = AValue;
    const QStyle::StandardPixmap pixmap = AValue == imgPassed   ? QStyle::SP_DialogApplyButton
                                          : AValue == imgFailed ? QStyle::SP_MessageBoxCritical
                                                                : QStyle::SP_BrowserReload;
    const QIcon icon = style()->standardIcon(pixmap);
    AAction->setIcon(icon);
    AButton->setIcon(icon);
}

// The group starts hidden, and a child of a hidden widget is not seen, so the group has to be
// shown along with the button.
void TfrmBookingNew::ShowStatusButton(TQuorvelButton* AButton)
{
    lcgSystemStatus->setVisible(true);
    AButton->setVisible(true);
}

// The window closes with mrOk only when validation and saving succeed. Otherwise no result is set
// and it stays open with the user's entries.
void TfrmBookingNew::OK()
{
    if (ValidateAndSaveBooking())
        SetModalResult(mrOk);
}

// Fetches the scheme name on a worker thread and completes the caption when it arrives. An earlier
// request is cancelled first, so two answers cannot compete for the caption. The cancel flag is
// new for each request and shared by this object, the handler and the worker, so it outlives the
// window if the worker does.
void TfrmBookingNew::StartSchemeNameRequest()
{
    CancelSchemeRequest();
    // Read here, on the window's own thread, so that the worker gets a plain string and does not
    // touch the booking.
    const QString schemeKey = m_booking->GetKtnSchemePKey();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_schemeCancelled = cancelled;
    auto* watcher = new QFutureWatcher<QString>(this);
    m_schemeWatcher = watcher;
    // Connected before setFuture, so a fetch that ends very quickly cannot finish unnoticed. The
    // handler runs on the window's thread, where changing the caption is allowed.
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, cancelled] {
        watcher->deleteLater();
        if (*cancelled)
            return;
        m_schemeName = watcher->result();
        // No name (an unknown scheme, a portal that did not answer): the caption keeps its base text.
        if (!m_schemeName.trimmed().isEmpty())
            SetCaption(m_baseCaption + QStringLiteral(" : ") + m_schemeName);
    });
    const TSchemeNameFetcher fetch = SchemeNameFetcher();
    // The captures are copies and this is not among them, so the worker can run on after the
    // window has been destroyed.
    watcher->setFuture(QtConcurrent::run([fetch, schemeKey, cancelled] {
        if (*cancelled)
            return QString();
        // A failed fetch is turned into an empty name, which the handler above takes as no name.
        // An exception let out of the worker would be thrown again by result() on the window's
        // thread.
        try {
            return fetch(schemeKey);
        } catch (...) {
            return QString();
        }
    }));
}

// False before the first request and once the current one has finished.
bool TfrmBookingNew::SchemeRequestRunning() const
{
    return m_schemeWatcher && !m_schemeWatcher->isFinished();
}

// The flag does the real work: work started with QtConcurrent::run cannot be stopped by cancel()
// once it is running. A worker that has not begun sees the flag and skips the fetch; one already
// fetching runs to its end, and the disconnect keeps its result from being used.
void TfrmBookingNew::CancelSchemeRequest()
{
    if (m_schemeCancelled)
        *m_schemeCancelled = true;
    if (m_schemeWatcher) {
        m_schemeWatcher->disconnect(this);
        m_schemeWatcher->cancel();
    }
}

void TfrmBookingNew::closeEvent(QCloseEvent* AEvent)
{
    // A clerk who keeps the window open to save keeps the caption's request too.
    TfrmBaseFormClass::closeEvent(AEvent);
    // Tested after the base class has handled the event, since it may refuse the close and the
    // window then goes on as before.
    if (AEvent->isAccepted())
        CancelSchemeRequest();
}

// Turns the release of a mouse button on a summary caption into a click. Returning true ends the
// handling there; other events and other widgets go on to the base class. An item without a
// caption has a null label and so matches nothing.
bool TfrmBookingNew::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonRelease)
        for (TLayoutItem* item : {liPrimaryDriver, liDriverCount, liRegNo, liMake, liDelCol, liMileageAllowance,
                                  liVehicleCount, liInsuranceType, liExcess, liExpiry, liChargeRate})
            if (item->CaptionLabel() == AWatched) {
                SummaryCaptionClicked(item);
                return true;
            }
    return TfrmBaseFormClass::eventFilter(AWatched, AEvent);
}

// Leads from a summary caption to the place where its value is kept, in most cases by changing the
// tab. Changing the page lets TabChanged load what that tab needs.
void TfrmBookingNew::SummaryCaptionClicked(TLayoutItem* AItem)
{
    if (AItem == liPrimaryDriver) {
        // The primary driver's details; without one the drivers tab, where drivers are assigned.
        m_booking->OpenAdditionalDriverList(false);
        TDataSet* drivers = m_booking->qryAddDrvList();
        // Yes is -1 in this field too. A successful Locate also leaves the list on the primary
        // driver's row, which is where it has to stand when the details are displayed.
        if (!HasRows(drivers) || !drivers->Locate(QStringLiteral("PrimaryDriver"), -1)) {
            pgeMisc->SetActivePage(tsAdditionalDrivers);
            return;
        }
        try {
            m_booking->DisplayDriverDetails();
            // The details may have been edited in between, so the driver list is opened again
            // before the summary is rebuilt from it.
            m_booking->OpenAdditionalDriverList(true);
            UpdateSummaryTab();
        } catch (const Exception& e) {
            MessageDlg(e.Message(), mtError, {mbOK});
        }
    } else if (AItem == liDriverCount) {
        pgeMisc->SetActivePage(tsAdditionalDrivers);
    } else if (AItem == liInsuranceType || AItem == liExcess) {
        pgeMisc->SetActivePage(tsInsurance);
    } else if (AItem == liExpiry) {
        // Without a VIS quote the caption stands for the VIS validation, which its own window serves.
        if (HasRows(m_booking->mtSummaryDetails())
            && m_booking->mtSummaryDetails()->FieldByName(QStringLiteral("VISQuoted"))->AsBoolean())
            pgeMisc->SetActivePage(tsInsurance);
    } else if (AItem == liChargeRate) {
        // Goes through the button, so the caption offers no way in when the rules have disabled
        // Charge Details.
        if (btnChargeDetails->isEnabled())
            btnChargeDetails->click();
    } else {
        // What is left are the registration, make, delivery, mileage allowance and vehicle count,
        // which belong to the vehicle tab.
        pgeMisc->SetActivePage(tsVehicleDetails);
    }
}

// ---------------------------------------------------------------- check-out road

void TfrmBookingNew::CheckOutClicked()
{
    // Handlers are tried in order, so the particular cases stand above the general one at the end,
    // which puts the booking back with RevertOnHireToBooking. A new exception that must leave the
    // hire as it is needs its own handler above that one.
    try {
        m_booking->CheckAdditionalDriverCharge();
        m_booking->CheckOutBooking();
    } catch (const EQVArchivedSite& e) {
        // The page is changed before the message appears, so the user sees the tab concerned while
        // reading it. The next handler does the same for the drivers.
        pgeMisc->SetActivePage(tsAdditionalInfo);
        MessageDlg(e.Message(), mtError, {mbOK});
    } catch (const EQVAddDriverNotAssignedException& e) {
        pgeMisc->SetActivePage(tsAdditionalDrivers);
        MessageDlg(e.Message(), mtError, {mbOK});
    } catch (const uWEXHttp::EQVCarryOutCheckOutOnMobile&) {
        // This exception is a change of route and not a failure: the booking is saved and its
        // split totals worked out, so the mobile can carry on from the stored state, and nothing
        // is put back.
        m_booking->SaveBooking();
        m_booking->CalculateSplitTotals();
        MessageDlg(QStringLiteral("The Check Out will continue on the mobile"), mtInformation, {mbOK});
    } catch (const EQVHireNotCoveredException& e) {
        if (MessageDlg(e.Message() + QStringLiteral("\r\nDo you wish to view the insurance?"), mtWarning, {mbYes, mbNo})
            == mrYes)
            try {
                m_booking->OpenBookingInsurance();
            } catch (const Exception& insurance) {
                MessageDlg(insurance.Message(), mtError, {mbOK});
            }
    } catch (const EAgreementNotPrinted& e) {
        // The hire has begun; only the agreement is missing.
        TQuorvelLogger::GetLogger()->Error(e.Message());
        MessageDlg(e.Message(), mtWarning, {mbOK});
    } catch (const Exception& e) {
        QString message =
            e.Message().isEmpty() ? QStringLiteral("There has been an error during checkout.") : e.Message();
        TQuorvelLogger::GetLogger()->Error(message);
        // Putting the booking back can fail as well. It has its own try block so that the user
        // gets one message with both reasons, and the first is not lost behind the second.
        try {
            m_booking->RevertOnHireToBooking();
        } catch (const Exception& revert) {
            message += QStringLiteral("\r\nThe booking could not be put back to BOOKING: ") + revert.Message();
            TQuorvelLogger::GetLogger()->Error(revert.Message());
        }
        MessageDlg(message, mtError, {mbOK});
    }
    // Reached after success and after the handled failures alike, because the status, payments and
    // offered commands may have changed in either case.
    TabChanged();
    RefreshBalance();
    DoAllUI();
}

// ---------------------------------------------------------------- command bar and footer

void TfrmBookingNew::ConnectCommands()
{
    // UpdateCommandButtons calls this at every refresh. Without the flag the actions would be
    // attached again each time, and one click could run the same command several times.
    if (m_commandsConnected)
        return;
    m_commandsConnected = true;
    Serve(btnOK, [this] { OK(); });
    Serve(btnCancel, [this] { CancelClicked(); });
    Serve(btnCheckOut, [this] { CheckOutClicked(); });
    Serve(btnConfirm, [this] { ConfirmClicked(); });
    Serve(btnBack, [this] { BackClicked(); });
    Serve(btnRiskCheck, [this] { RiskCheckClicked(); });
    // CheckOutClicked, ConfirmClicked and RiskCheckClicked above catch exceptions themselves.
    // ExtendHireClicked, CheckInClicked and the lambdas here have no try block of their own, so
    // use this form for a handler that lets its errors out.
    ServeShowingMessage(btnUnconfirmed, [this] {
        m_booking->SaveUnconfirmed();
        UpdateSummaryTab();
    });
    ServeShowingMessage(btnExtendHire, [this] { ExtendHireClicked(); });
    ServeShowingMessage(btnCheckIn, [this] { CheckInClicked(); });
    ServeShowingMessage(btnPrint, [this] { PrintClicked(); });
    ServeShowingMessage(btnSaveAsEnquiry, [this] { SaveAsEnquiryClicked(); });
    ServeShowingMessage(btnMakeRiskReport, [this] { m_booking->RunRiskCheck(m_booking->GetTrimmedClientNo()); });
    ServeShowingMessage(btnViewMobileJobs, [this] {
        TWEXMobile::DisplayMobileJobList(TWEXMobile::GetInstance()->GetCompanyID(), m_booking->GetBookingNo(),
                                         TWEXMobile::metBooking);
    });
    ServeShowingMessage(btnViewDocuments, [this] {
        TDisplayWEXUI* portal = TDisplayWEXUI::GetInstance();
        portal->DisplayPage(QStringLiteral("DISPLAY_DOCUMENTS"), QStringLiteral("Display Availability"), QString(), {},
                            {QStringLiteral("SOURCE"), QStringLiteral("booking"), QStringLiteral("SOURCE_ID"),
                             portal->EncodePkey(m_booking->GetBookingNo())});
    });
    // The mobile job window comes with vehicle operations' job builder, where one is registered.
    if (TUIManagerRegistry::Find<ICheckOutMobileJobs>())
        ServeShowingMessage(btnCreateMobileJob, [this] {
            // The registry is asked once, when the commands are connected. With no job builder at
            // that time the button stays unserved, so where it is offered it appears disabled with
            // the tool tip.
            ICheckOutMobileJobs::TJobRequest request;
            request.BookingNo = m_booking->GetBookingNo();
            request.SchemeKey = m_booking->GetKtnSchemePKey();
            request.Due = m_booking->Clock();
            TUIManagerRegistry::Require<ICheckOutMobileJobs>()->CreateJob(request);
        });
    ServeShowingMessage(btnViewNotes, [this] { ViewNotesClicked(); });
    ServeShowingMessage(btnNewTask, [this] {
        TNoteUIManager::AddNote(QuorvelApplication()->GetCurrentSiteID(), m_booking->GetBookingNo(), 1);
    });
    ServeShowingMessage(btnSendQuoteEmail, [this] {
        // The footer allows this button on a booking that is not stored yet, so the booking is
        // saved first. If that does not succeed, no quote is sent.
        if (m_booking->EnsureBookingSaved())
            m_booking->EmailQuote(true, false);
    });
    ConnectLifeCycleCommands();
}

// Pairs the commands with their buttons and returns those the booking offers now.
// UpdateCommandButtons hides what is missing from the result, so a button left out of this table
// would not appear.
QList<QWidget*> TfrmBookingNew::OfferedCommands()
{
    using C = TBookingCommand;
    return OfferedButtons({
        {C::OK, btnOK},
        {C::Cancel, btnCancel},
        {C::Print, btnPrint},
        {C::CancelBooking, btnCancelBooking},
        {C::Unconfirmed, btnUnconfirmed},
        {C::Confirm, btnConfirm},
        {C::SaveAsBooking, btnSaveAsBooking},
        {C::SaveAsEnquiry, btnSaveAsEnquiry},
        {C::CheckOut, btnCheckOut},
        {C::CompleteBooking, btnCompleteBooking},
        {C::Back, btnBack},
        {C::ExtendHire, btnExtendHire},
        {C::CheckIn, btnCheckIn},
        {C::CreateMobileJob, btnCreateMobileJob},
        {C::VISClaim, btnVISClaim},
        {C::Accept, btnAccept},
        {C::Reject, btnReject},
        {C::RiskCheck, btnRiskCheck},
        {C::MakeRiskReport, btnMakeRiskReport},
        {C::ViewMobileJobs, btnViewMobileJobs},
        {C::ViewDocuments, btnViewDocuments},
    });
}

// The order matters: the driver charge is checked and a pending recalculation carried out before
// confirming, so the booking is confirmed with current figures. The split totals are worked out
// afterwards. An exception in an earlier step keeps the later ones from running.
void TfrmBookingNew::ConfirmClicked()
{
    try {
        m_booking->CheckAdditionalDriverCharge();
        DatesRegion()->RecalcIfPending();
        m_booking->ConfirmBooking();
        m_booking->CalculateSplitTotals();
    } catch (const EQVArchivedSite& e) {
        pgeMisc->SetActivePage(tsAdditionalInfo);
        MessageDlg(e.Message(), mtError, {mbOK});
    } catch (const Exception& e) {
        ShowActionFailure(e.Message());
    }
}

void TfrmBookingNew::RiskCheckClicked()
{
    // The flag holds the outcome of the last status check, so after a failure the user gets this
    // message instead of a call to a system that did not answer.
    if (!m_booking->RiskSystemAvailable) {
        MessageDlg(QStringLiteral("Quorvel Risk is not currently available"), mtError, {mbOK});
        return;
    }
    try {
        const bool risk = m_booking->DriverRiskCheck(true, 0);
        // Gives the button the same colours as the automatic check, so the newer result replaces
        // the older one. The message below is for the case without a risk, where the button merely
        // returns to its normal colour.
        btnRiskCheck->SetColor(risk ? clRed : clBtnFace);
        if (!risk)
            MessageDlg(QStringLiteral("No risk information found for this booking."), mtInformation, {mbOK});
    } catch (const Exception& e) {
        ShowActionFailure(e.Message());
    }
}

void TfrmBookingNew::ExtendHireClicked()
{
    // An extension can change the balance, the charge period and the list of extensions, so these
    // are renewed below. The times need their own call because their edits are not bound to a
    // field. If this call throws, the renewals are skipped.
    TUIManagerRegistry::Require<IBookingScreens>()->ShowBkExtension(m_booking);
    RefreshBalance();
    ShowTimes();
    m_booking->OpenBookingExtensions(true);
    UpdateSummaryTab();
    if (m_booking->BrokerSystem)
        UpdateNotesCaption();
}

void TfrmBookingNew::CheckInClicked()
{
    // The balance and split totals are renewed after the check-in, before DoAllUI applies the
    // rules to the new state. The Recalc button is then set again, as the check-in may have
    // changed whether a recalculation is pending.
    m_booking->CheckIn(false);
    RefreshBalance();
    m_booking->CalculateSplitTotals();
    DoAllUI();
    btnRecalc->setVisible(m_booking->GetIsRecalcPending());
}

void TfrmBookingNew::SaveAsEnquiryClicked()
{
    // The mark has to be in the booking row before OK is called, because OK validates, saves and,
    // on success, closes the window.
    TQuorvelDataLayer::SetFieldValue(m_booking->qryBooking(), QStringLiteral("CResAssignStatus"), QStringLiteral("E"),
                                     true);
    OK();
}

void TfrmBookingNew::ViewNotesClicked()
{
    // The user may add or remove notes there, so the number on the button is renewed as soon as
    // the call returns.
    TNoteUIManager::ShowEntityNotes(m_booking->GetBookingNo());
    UpdateNotesCaption();
}

// A booking that is not stored counts as having no notes, and the module is not asked. Three notes
// give View Notes : 3, while zero gives the plain caption.
void TfrmBookingNew::UpdateNotesCaption()
{
    const int notes = m_booking->GetBookingExists() ? m_booking->GetNoteCount() : 0;
    btnViewNotes->setText(notes > 0 ? QStringLiteral("View Notes : %1").arg(notes) : QStringLiteral("View Notes"));
}

// ---------------------------------------------------------------- additional info tab

TBookingAdditionalInfoTab* TfrmBookingNew::AdditionalInfoTab()
{
    // Made on first use, which is BuildTabs in the constructor. From then on the same object is
    // returned, so the pointers it holds to its controls stay the right ones.
    if (!m_additionalInfoTab)
        m_additionalInfoTab = new TBookingAdditionalInfoTab(this);
    return m_additionalInfoTab;
}

// ---------------------------------------------------------------- payments, invoices, billing and split billing

TBookingMoneyRegion* TfrmBookingNew::MoneyRegion()
{
    // First asked for by BuildPayments, while the constructor is still at work. The tabs and
    // command buttons do not exist at that point, so the region's own constructor must not reach
    // for them.
    if (!m_moneyRegion)
        m_moneyRegion = new TBookingMoneyRegion(this);
    return m_moneyRegion;
}

// ---------------------------------------------------------------- broker tabs

TBookingBrokerRegion* TfrmBookingNew::BrokerRegion()
{
    // First asked for by BuildTabs, before the command buttons are made. Later calls from
    // UpdateBrokerTab get the same region, with the controls it built on the two broker pages.
    if (!m_brokerRegion)
        m_brokerRegion = new TBookingBrokerRegion(this);
    return m_brokerRegion;
}
