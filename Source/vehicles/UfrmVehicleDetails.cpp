/*
 * Builds and runs the window on one vehicle record. The constructor creates the ribbon actions,
 * the tabs and their data-aware controls, which write straight into the vehicle and stats datasets
 * of the data module, then connects the commands and sets the access mode; FormShow later puts the
 * vehicle dataset into edit and fills what depends on the loaded record. Commands go to the data
 * module or to interfaces found in a registry, and an action whose interface is not registered
 * stays disabled through m_available. Saving posts both datasets, checks them and stages the
 * attribute and sales values, then closes with mrOk; only a transfer stores the vehicle from here.
 */
#include "UfrmVehicleDetails.h"

#include "IVehicleAttributePanels.h"
#include "IVehicleLookupCore.h"
#include "IVehicleNeighbours.h"
#include "IVehicleUIManager.h"
#include "UdmVehicle.h"
#include "UfrmVehicleEntryDate.h"
#include "fChangeDefleetDate.h"
#include "fChangeOnfleetDate.h"
#include "fraMileageDB.h"
#include "fraVehicleSales.h"
#include "uVehicleFleetHistory.h"
#include "uVehicleTransaction.h"

#include "ClientCommon/uCreditNoteRight.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uWEX.h"
#include "Common/qmUtils.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uRivalConfigGroup.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/billing/uInvoiceManager.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"
#include "vcl/StrUtils.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QGuiApplication>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used between the parts of message texts, such as the look-up errors and the retry question.
const QString LineBreak = QStringLiteral("\r\n");

// Runs a step and turns a std::exception into a message box, after which the caller carries on as
// if the step had returned. Slots run their work through it because an exception must not travel
// out through Qt's signal delivery. An object thrown that is not derived from std::exception still
// passes through.
template <class F>
void Guarded(F AStep)
{
    try {
        AStep();
    } catch (const std::exception& e) {
        ShowMessage(ExceptionMessage(e));
    }
}

// Both edit and insert count as editing. Callers test this before Edit, so that a record already
// open for input is not opened again, and before Post, so that a dataset that is only being
// browsed is not posted.
bool Editing(TDataSet* ADataSet)
{
    return ADataSet->State() == dsEdit || ADataSet->State() == dsInsert;
}

// A plain read-only box with no data binding. Its text has to be set by code, which
// LocateMakeModel does for the make and model details, so these boxes do not follow the vehicle
// record by themselves.
QLineEdit* ShownEdit(QWidget* AParent, const char* AName)
{
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setReadOnly(true);
    return edit;
}

// A form layout on a titled box of the page.
QFormLayout* Group(QWidget* APage, QLayout* AInto, const QString& ATitle, QGroupBox** ABox = nullptr)
{
    // The box is the parent of the form layout, so rows added to the returned form land inside the
    // titled frame. Callers that need the frame itself later, as with grpMileage, pass ABox to
    // receive it.
    auto* box = new QGroupBox(ATitle, APage);
    auto* form = new QFormLayout(box);
    AInto->addWidget(box);
    if (ABox)
        *ABox = box;
    return form;
}

} // namespace

// The data-aware controls of the window, each bound to its field by name.
class TVehicleDetsControls
{
public:
    // Only borrows the three sources. The helper lives on the constructor's stack, while the
    // controls it makes go on using the sources, so those must belong to the window and not to
    // this object.
    TVehicleDetsControls(TDataSource* AVehicle, TDataSource* AStats, TDataSource* ASites)
        : Vehicle(AVehicle), Stats(AStats), Sites(ASites)
    {}
    // The single place where a control gets its name, source and field. The field is a plain
    // string matched at run time, so a misspelt column compiles without complaint. It returns the
    // control with its own type, which lets callers go on configuring it in one expression.
    template <typename TControl>
    static TControl* Bind(TControl* AControl, const QString& AName, TDataSource* ASource, const QString& AField)
    {
        AControl->setObjectName(AName);
        AControl->SetDataSource(ASource);
        AControl->SetDataField(AField);
        return AControl;
    }
    // Names the control after its field: "Colour" gives edt_Colour. Code that wants another object
    // name, as for edtSeats, sets it afterwards and replaces this one.
    TDBEdit* Edit(QWidget* AParent, const char* AField, bool AUpper = false) const
    {
        auto* edit = Bind(new TDBEdit(AParent), QStringLiteral("edt_") + QString::fromLatin1(AField), Vehicle,
                          QString::fromLatin1(AField));
        if (AUpper)
            edit->SetCharCase(ecUpperCase);
        return edit;
    }
    TDBDateTimeEdit* Date(QWidget* AParent, const char* AField) const
    {
        return Bind(new TDBDateTimeEdit(AParent), QStringLiteral("dt_") + QString::fromLatin1(AField), Vehicle,
                    QString::fromLatin1(AField));
    }
    TDBCheckBox* Check(QWidget* AParent, const char* AField, const char* ACaption) const
    {
        auto* box = Bind(new TDBCheckBox(AParent), QStringLiteral("chk_") + QString::fromLatin1(AField), Vehicle,
                         QString::fromLatin1(AField));
        box->setText(QString::fromLatin1(ACaption));
        // A ticked flag is stored as -1 and a cleared one as 0. The rest of the window depends on
        // this when it compares BaseSiteExists and TRACKER_FITTED with -1, so the values here and
        // those tests have to change together.
        box->SetValueChecked(-1);
        box->SetValueUnchecked(0);
        return box;
    }
    TframeMileageDB* Mileage(QWidget* AParent, const char* AName, TDataSource* ASource, const char* AField) const
    {
        auto* frame = new TframeMileageDB(AParent);
        frame->setObjectName(QString::fromLatin1(AName));
        // Only the base box of the frame is bound to the field; edtMileageConverted gets no
        // binding here. Read-only settings elsewhere are therefore made on edtMileageBase.
        Bind(frame->edtMileageBase, QStringLiteral("edt_") + QString::fromLatin1(AName), ASource,
             QString::fromLatin1(AField));
        return frame;
    }
    TDBLookupComboBox* SiteCombo(QWidget* AParent, const char* AName, const char* AField) const
    {
        auto* combo =
            Bind(new TDBLookupComboBox(AParent), QString::fromLatin1(AName), Vehicle, QString::fromLatin1(AField));
        // The combo shows site names but keeps the site's ID in the vehicle field. The list comes
        // from the Sites source, which has no dataset when the global cache does not exist, and
        // then the combo has nothing to offer.
        combo->SetListSource(Sites);
        combo->SetKeyField(QStringLiteral("Site ID"));
        combo->SetListField(QStringLiteral("Site Name"));
        return combo;
    }

    // Pointers that are not owned and cannot be re-pointed. Vehicle serves the edits, dates, ticks
    // and site combos by default; Stats is passed by name where a value belongs to the running
    // figures.
    TDataSource* const Vehicle;
    TDataSource* const Stats;
    TDataSource* const Sites;
};

// The order of the build steps matters. The ribbon creates the actions that later steps look up by
// name, the tabs must exist before ConnectCommands connects to their controls, and the query menu
// must be filled before SetAccessMode, which enables acQuery only if there are queries.
TfrmVehicleDets::TfrmVehicleDets(TdmVehicle* ADataModule, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_dm(ADataModule),
      m_vehicle(std::make_unique<TDataSource>()),
      m_stats(std::make_unique<TDataSource>()),
      m_groups(std::make_unique<TDataSource>()),
      m_sites(std::make_unique<TDataSource>()),
      m_fleetHistory(std::make_unique<TDataSource>()),
      m_transactionRows(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmVehicleDets"));
    SetCaption(QStringLiteral("Vehicle Details"));
    m_vehicle->SetDataSet(m_dm->qVehicleDets());
    m_stats->SetDataSet(m_dm->qVehicleStats());
    // Groups and sites are lists from the shared cache rather than from the data module. Without a
    // cache the two sources stay without a dataset, and the window still opens.
    if (TGlobalCC* cache = GlobalCC()) {
        m_groups->SetDataSet(cache->mtGroup);
        m_sites->SetDataSet(cache->mtSite);
    }

    // Holds raw pointers to the sources owned by the window, so passing it by reference to the
    // build methods costs nothing and it may disappear at the end of the constructor.
    const TVehicleDetsControls c(m_vehicle.get(), m_stats.get(), m_sites.get());
    QTabWidget* ribbon = BuildRibbon();
    FindNeighbours();
    QWidget* top = BuildIdentity(c);
    pcDetails = new QTabWidget(this);
    pcDetails->setObjectName(QStringLiteral("pcDetails"));
    BuildManagementTab(c);
    BuildDetailsTab(c);
    BuildUserFieldsTab(c);
    BuildSalesTab(c);
    tsAttributes = AddDetailsPage("tsAttributes", "Attributes");
    // The page gets its layout now because BuildAttributesPanel later calls tsAttributes->layout()
    // to place the panel, and that must not be null.
    new QVBoxLayout(tsAttributes);
    BuildTransactionsTab();
    BuildFleetTab(c);
    BuildWeightsTab(c);
    BuildDocumentsTab();
    LayOut(ribbon, top);
    ConnectCommands();
    BuildAttributesPanel();
    BuildQueryMenu();
    SetAccessMode(0);
}

// The tab order on screen is the order of these calls. Other methods find a page by its pointer
// and not by its index, so pages can be moved without touching ShowTab.
QWidget* TfrmVehicleDets::AddDetailsPage(const char* AName, const char* ACaption)
{
    auto* w = new QWidget(pcDetails);
    w->setObjectName(QString::fromLatin1(AName));
    pcDetails->addTab(w, QString::fromLatin1(ACaption));
    return w;
}

// Creates every action together with its button. Actions are found later by the names given here,
// in ConnectCommands, FindNeighbours and SetAccessMode, so renaming one means changing those
// strings as well.
QTabWidget* TfrmVehicleDets::BuildRibbon()
{
    auto* ribbon = new QTabWidget(this);
    ribbon->setObjectName(QStringLiteral("dxRibbon"));
    ribbon->setMaximumHeight(120);
    // Bars of a page sit two to a line so that every caption shows.
    auto bar = [&](QWidget* APage, const char* AName) {
        auto* tb = new TToolBar(APage);
        tb->setObjectName(QString::fromLatin1(AName));
        tb->SetShowCaptions(true);
        auto* grid = static_cast<QGridLayout*>(APage->layout());
        // The count is read before the bar is added and so is the new bar's index. On the Default
        // page the bars 0, 1, 2 and 3 go to cells (0,0), (0,1), (1,0) and (1,1). The cast relies
        // on ribbonPage having given the page a grid layout.
        const int n = grid->count();
        grid->addWidget(tb, n / 2, n % 2, Qt::AlignLeft);
        return tb;
    };
    auto ribbonPage = [&](const char* ACaption) {
        auto* page = new QWidget(ribbon);
        auto* line = new QGridLayout(page);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        ribbon->addTab(page, QString::fromLatin1(ACaption));
        return page;
    };
    QWidget* rDefault = ribbonPage("Default");
    QWidget* rFinance = ribbonPage("Finance");
    QWidget* rRival = ribbonPage("Rival");
    auto add = [](TToolBar* ABar, QAction* AAction) { ABar->AddToolButton(AAction); };
    TToolBar* file = bar(rDefault, "barFile");
    add(file, AddAction("acSave", "&Save"));
    add(file, AddAction("acCancel", "&Cancel"));
    add(file, AddAction("acClose", "&Close"));
    // The action stays registered and connected but its button does not show. SetAccessMode only
    // switches its enabled state, so it remains hidden in the modes that enable it.
    Action(QStringLiteral("acClose"))->setVisible(false);
    TToolBar* notes = bar(rDefault, "barNotes");
    add(notes, AddAction("acHistory", "Maintenance &History"));
    add(notes, AddAction("acViewNotes", "&View Notes"));
    add(notes, AddAction("acNewNote", "&New Note"));
    add(notes, AddAction("acNewTask", "New Task"));
    add(notes, AddAction("acFleetHistory", "Fleet History"));
    add(notes, AddAction("acBookingHistory", "Booking History"));
    auto* query = AddAction("acQuery", "Query");
    mnuQuery = new QMenu(this);
    mnuQuery->setObjectName(QStringLiteral("mnuQuery"));
    // The menu is still empty at this point; BuildQueryMenu fills the same QMenu at the end of the
    // constructor.
    notes->AddMenuButton(query, mnuQuery);
    TToolBar* fleet = bar(rDefault, "barFleet");
    add(fleet, AddAction("acDefleet", "&Defleet"));
    add(fleet, AddAction("acEntryDetails", "&Entry Details"));
    add(fleet, AddAction("acResetToAvailable", "Reset To &Available"));
    add(fleet, AddAction("acTransfer", "&Transfer"));
    add(fleet, AddAction("acPreRentalCheck", "Pre Rental Check"));
    add(fleet, AddAction("acInspectableItems", "Inspectable Items"));
    TToolBar* mobile = bar(rDefault, "barMobile");
    add(mobile, AddAction("acCreateMobileJob", "Create Mobile Job"));
    add(mobile, AddAction("acViewInspections", "View Inspections"));
    add(mobile, AddAction("acViewDamageItems", "View Defects"));
    add(mobile, AddAction("acViewDocuments", "View Documents"));
    add(mobile, AddAction("acViewTracker", "View Tracker"));
    TToolBar* invoice = bar(rFinance, "barInvoice");
    add(invoice, AddAction("acNewSalesInvoice", "New"));
    Action(QStringLiteral("acNewSalesInvoice"))->setToolTip(QStringLiteral("New Sales Invoice"));
    add(invoice, AddAction("acSundrySalesInvoice", "Sundry Sales Invoice"));
    add(invoice, AddAction("acSundryCreditNote", "Sundry Credit Note"));
    add(invoice, AddAction("acSundryPurchaseInvoice", "Sundry Purchase Invoice"));
    add(invoice, AddAction("acSundryPurchaseCreditNote", "Sundry Purchase Credit Note"));
    TToolBar* rival = bar(rRival, "barRival");
    add(rival, AddAction("acRival", "Add to Rival"));
    // Column 2 holds no bar and takes all the spare width, which keeps the two columns of bars
    // together at the left instead of spreading them over the page.
    for (QWidget* page : {rDefault, rFinance, rRival})
        static_cast<QGridLayout*>(page->layout())->setColumnStretch(2, 1);
    return ribbon;
}

void TfrmVehicleDets::FindNeighbours()
{
    // What the actions need of later subsystems; without it they stay disabled.
    const bool notesThere = TUIManagerRegistry::Find<IVehicleNotes>() != nullptr;
    // One test decides for all the invoice actions. The two credit note actions also need the
    // user's right, so they stay disabled if either the interface or the right is absent.
    const bool invoices = TUIManagerRegistry::Find<IVehicleInvoices>() != nullptr;
    // Asked once, while the window is built, so an interface registered later does not enable its
    // action in a window that is already open. Names that are not listed here count as available.
    m_available = {{QStringLiteral("acViewNotes"), notesThere},
                   {QStringLiteral("acNewTask"), notesThere},
                   {QStringLiteral("acNewNote"), false},
                   {QStringLiteral("acInspectableItems"), TUIManagerRegistry::Find<IVehicleInspectableItems>() != nullptr},
                   {QStringLiteral("acBookingHistory"), TUIManagerRegistry::Find<IVehicleBookingHistory>() != nullptr},
                   {QStringLiteral("acCreateMobileJob"), TUIManagerRegistry::Find<IVehicleMobileJobs>() != nullptr},
                   {QStringLiteral("acViewInspections"), TUIManagerRegistry::Find<IVehicleMobileJobs>() != nullptr},
                   {QStringLiteral("acViewTracker"), TUIManagerRegistry::Find<IVehicleTracker>() != nullptr},
                   {QStringLiteral("acNewSalesInvoice"), invoices},
                   {QStringLiteral("acSundrySalesInvoice"), invoices},
                   {QStringLiteral("acSundryCreditNote"), invoices && MayMakeCreditNotes()},
                   {QStringLiteral("acSundryPurchaseInvoice"), invoices},
                   {QStringLiteral("acSundryPurchaseCreditNote"), invoices && MayMakeCreditNotes()}};
}

// Builds the part above the tabs that stays the same whichever tab is chosen: the vehicle's own
// fields on the left and the details of its make and model on the right.
QWidget* TfrmVehicleDets::BuildIdentity(const TVehicleDetsControls& c)
{
    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    auto* vehicleForm = Group(top, topLayout, QStringLiteral("Vehicle"));
    // The status is bound to the stats dataset and not to the vehicle, and is read-only. It
    // changes through commands such as defleeting or resetting and not by typing.
    edtStatus = c.Bind(new TDBEdit(top), QStringLiteral("edtStatus"), m_stats.get(), QStringLiteral("Status"));
    edtStatus->SetReadOnly(true);
    edtRegistrationNo = c.Edit(top, "Registration No", true);
    edtRegistrationNo->setObjectName(QStringLiteral("edtRegistrationNo"));
    // Read-only by default; FormShow opens this box only for a new vehicle. The slot that starts a
    // look-up when the box is left also tests this flag, so it does nothing for a stored vehicle.
    edtRegistrationNo->SetReadOnly(true);
    edtCurrentRegNo = c.Edit(top, "CURRENT_REG_NO", true);
    edtCurrentRegNo->setObjectName(QStringLiteral("edtCurrentRegNo"));
    // The current registration is changed through the Change button beside it, which opens the
    // data module's own dialog.
    edtCurrentRegNo->SetReadOnly(true);
    btnLookup = new QPushButton(QStringLiteral("Lookup"), top);
    btnLookup->setObjectName(QStringLiteral("btnLookup"));
    btnChangeReg = new QPushButton(QStringLiteral("Change"), top);
    btnChangeReg->setObjectName(QStringLiteral("btnChangeReg"));
    auto* regLine = new QHBoxLayout;
    regLine->addWidget(edtRegistrationNo, 1);
    regLine->addWidget(btnLookup);
    auto* curLine = new QHBoxLayout;
    curLine->addWidget(edtCurrentRegNo, 1);
    curLine->addWidget(btnChangeReg);
    cbGroup = c.Bind(new TDBLookupComboBox(top), QStringLiteral("cbGroup"), m_vehicle.get(), QStringLiteral("Group"));
    cbGroup->SetListSource(m_groups.get());
    cbGroup->SetKeyField(QStringLiteral("Group"));
    cbGroup->SetListField(QStringLiteral("Group"));
    // Has no caption because the row label already says "Base Site". Its tick decides whether
    // cbBaseSite can be used, and which of the two sites an invoice is made for.
    chkBaseSiteExists = c.Check(top, "BaseSiteExists", "");
    cbBaseSite = c.SiteCombo(top, "cbBaseSite", "Base Site");
    cbCurrentSite = c.SiteCombo(top, "cbCurrentSite", "Current Site");
    auto* baseLine = new QHBoxLayout;
    baseLine->addWidget(chkBaseSiteExists);
    baseLine->addWidget(cbBaseSite, 1);
    vehicleForm->addRow(QStringLiteral("Status"), edtStatus);
    vehicleForm->addRow(QStringLiteral("Registration No"), regLine);
    vehicleForm->addRow(QStringLiteral("Current Reg No"), curLine);
    vehicleForm->addRow(QStringLiteral("Registration Date"), c.Date(top, "Registration Date"));
    vehicleForm->addRow(QStringLiteral("Fleet ID"), c.Edit(top, "FleetID"));
    vehicleForm->addRow(QStringLiteral("Colour"), c.Edit(top, "Colour"));
    vehicleForm->addRow(QStringLiteral("Group"), cbGroup);
    vehicleForm->addRow(QStringLiteral("Base Site"), baseLine);
    vehicleForm->addRow(QStringLiteral("Current Site"), cbCurrentSite);
    auto* hireLine = new QHBoxLayout;
    hireLine->addWidget(c.Check(top, "Cross Hire", "Cross Hire"));
    hireLine->addWidget(c.Check(top, "Pool Car", "Marker / Pool Hire"));
    vehicleForm->addRow(hireLine);
    // The doubled ampersand shows as a single "&"; one alone would be taken as a shortcut marker.
    auto* makeForm = Group(top, topLayout, QStringLiteral("Make && Model Details"));
    edtMake = ShownEdit(top, "edtMake");
    btnMakeModel = new QPushButton(QStringLiteral("..."), top);
    btnMakeModel->setObjectName(QStringLiteral("btnMakeModel"));
    auto* makeLine = new QHBoxLayout;
    makeLine->addWidget(edtMake, 1);
    makeLine->addWidget(btnMakeModel);
    edtModel = ShownEdit(top, "edtModel");
    // Bound to the vehicle's own Model field, whereas edtModel above shows the model from the make
    // and model table. The two may differ, and only this one is trimmed on saving and passed to
    // the attributes panel.
    edtModelName = c.Edit(top, "Model", true);
    edtModelName->setObjectName(QStringLiteral("edtModelName"));
    edtBodyStyle = ShownEdit(top, "edtBodyStyle");
    edtFuel = ShownEdit(top, "edtFuel");
    edtTransmission = ShownEdit(top, "edtTransmission");
    edtEngineSize = ShownEdit(top, "edtEngineSize");
    edtDoors = ShownEdit(top, "edtDoors");
    edtCategory = ShownEdit(top, "edtCategory");
    makeForm->addRow(QStringLiteral("Make"), makeLine);
    makeForm->addRow(QStringLiteral("Model"), edtModel);
    makeForm->addRow(QStringLiteral("Alloc Model Name"), edtModelName);
    makeForm->addRow(QStringLiteral("Body Style"), edtBodyStyle);
    makeForm->addRow(QStringLiteral("Fuel"), edtFuel);
    makeForm->addRow(QStringLiteral("Transmission"), edtTransmission);
    makeForm->addRow(QStringLiteral("Engine Size"), edtEngineSize);
    makeForm->addRow(QStringLiteral("No. of Doors"), edtDoors);
    makeForm->addRow(QStringLiteral("Category"), edtCategory);
    return top;
}

// Mixes two datasets: the renewal, inspection and recovery fields belong to the vehicle, while the
// four frames in the Mileage group show figures from the stats. Both are posted by
// SaveVehicleDetails.
void TfrmVehicleDets::BuildManagementTab(const TVehicleDetsControls& c)
{
    tsManagement = AddDetailsPage("tsManagement", "Management");
    auto* management = new QGridLayout(tsManagement);
    {
        auto* col1 = new QVBoxLayout;
        auto* renewals = Group(tsManagement, col1, QStringLiteral("Renewals"));
        renewals->addRow(QStringLiteral("Warranty Expiry"), c.Date(tsManagement, "Warrenty Expiry"));
        renewals->addRow(QStringLiteral("Road Tax Expiry"), c.Date(tsManagement, "Road Tax Expiry"));
        renewals->addRow(QStringLiteral("MOT Due"), c.Date(tsManagement, "MOT Due"));
        renewals->addRow(QStringLiteral("Next Service Date"), c.Date(tsManagement, "Next Service Date"));
        frmNextService = c.Mileage(tsManagement, "frmNextService", m_vehicle.get(), "Next Service Miles");
        renewals->addRow(QStringLiteral("Next Service"), frmNextService);
        auto* tax = Group(tsManagement, col1, QStringLiteral("Road Tax"));
        tax->addRow(QStringLiteral("Cost"), c.Edit(tsManagement, "ROAD_TAX_VALUE"));
        auto* period = c.Bind(new TDBComboBox(tsManagement), QStringLiteral("cbRoadTaxPeriod"), m_vehicle.get(),
                              QStringLiteral("ROAD_TAX_PERIOD"));
        period->SetItems({QStringLiteral("6"), QStringLiteral("12")});
        tax->addRow(QStringLiteral("Period (Months)"), period);
        auto* col2 = new QVBoxLayout;
        auto* commercial = Group(tsManagement, col2, QStringLiteral("Commercial"));
        // The pairs are caption first, then field name. Both halves are const char*, so a swapped
        // pair compiles and only shows up at run time as a wrong label and an unknown field.
        for (const auto& [caption, field] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"RPC Expiry", "RPC_EXPIRY"},
                 {"Tail-lift Expiry", "TAIL_LIFT_EXPIRY"},
                 {"Tacho Inspection Date", "Tacho Inspection Date"},
                 {"Next Inspection Date", "NEXT_INSPECTION_DATE"},
                 {"LOLER Expiry Date", "LOLER_EXPIRY_DATE"},
                 {"Weight Test Date", "WEIGHT_TEST_DATE"},
                 {"Fridge Inspection Date", "FRIDGE_INSPECTION_DATE"}})
            commercial->addRow(QString::fromLatin1(caption), c.Date(tsManagement, field));
        auto* damage = Group(tsManagement, col2, QStringLiteral("Current Damage"));
        damage->addRow(
            c.Bind(new TDBMemo(tsManagement), QStringLiteral("memDamage"), m_vehicle.get(), QStringLiteral("Damage")));
        auto* col3 = new QVBoxLayout;
        // The frame is kept in grpMileage because SetAccessMode opens the controls in it again
        // after shutting the rest of the window.
        auto* miles = Group(tsManagement, col3, QStringLiteral("Mileage"), &grpMileage);
        grpMileage->setObjectName(QStringLiteral("grpMileage"));
        frmToDate = c.Mileage(tsManagement, "frmToDate", m_stats.get(), "Miles to Date");
        frmPredicted = c.Mileage(tsManagement, "frmPredicted", m_stats.get(), "Predicted Miles");
        // Predicted miles are only displayed, and so is the tracker reading below. To Date and
        // Lost stay writable and are the two frames that SetAccessMode enables outside mode 0.
        frmPredicted->edtMileageBase->SetReadOnly(true);
        frmLost = c.Mileage(tsManagement, "frmLost", m_stats.get(), "Lost Miles");
        frmTracker = c.Mileage(tsManagement, "frmTracker", m_stats.get(), "ESTIMATED_TRACKER_ODOMETER");
        frmTracker->edtMileageBase->SetReadOnly(true);
        miles->addRow(QStringLiteral("To Date"), frmToDate);
        miles->addRow(QStringLiteral("Predicted"), frmPredicted);
        miles->addRow(QStringLiteral("Lost"), frmLost);
        auto* trackerLabel = new QLabel(QStringLiteral("Tracker"), tsManagement);
        // The label is kept so that FormShow can hide it together with frmTracker on a vehicle
        // without a tracker; hiding the frame alone would leave its caption behind.
        lblTracker = trackerLabel;
        miles->addRow(trackerLabel, frmTracker);
        auto* recovery = Group(tsManagement, col3, QStringLiteral("Recovery"));
        recovery->addRow(QStringLiteral("Organisation"), c.Edit(tsManagement, "Recovery Organisation"));
        recovery->addRow(QStringLiteral("Telephone No"), c.Edit(tsManagement, "Recovery Telephone No"));
        recovery->addRow(QStringLiteral("Membership No"), c.Edit(tsManagement, "Recovery Membership No"));
        recovery->addRow(QStringLiteral("Expiry Date"), c.Date(tsManagement, "RECOVERY_EXPIRY"));
        management->addLayout(col1, 0, 0);
        management->addLayout(col2, 0, 1);
        management->addLayout(col3, 0, 2);
    }
}

void TfrmVehicleDets::BuildDetailsTab(const TVehicleDetsControls& c)
{
    tsDetails = AddDetailsPage("tsDetails", "Details");
    {
        auto* grid = new QGridLayout(tsDetails);
        auto* col1 = new QVBoxLayout;
        auto* codes = Group(tsDetails, col1, QStringLiteral("Codes"));
        codes->addRow(QStringLiteral("Cost Centre Ref."), c.Edit(tsDetails, "CostCenterRef"));
        codes->addRow(QStringLiteral("VIN / Chassis No"), c.Edit(tsDetails, "Chassis No"));
        codes->addRow(QStringLiteral("Key No 1"), c.Edit(tsDetails, "Key No1"));
        codes->addRow(QStringLiteral("Key No 2"), c.Edit(tsDetails, "Key No2"));
        codes->addRow(QStringLiteral("Key No 3"), c.Edit(tsDetails, "KEY_NO_3"));
        codes->addRow(QStringLiteral("Key No 4"), c.Edit(tsDetails, "KEY_NO_4"));
        // One list serves both fuel level combos, so the main and the secondary tank use the same
        // wording. The levels are stored as text in the stats dataset, while the type of the
        // secondary fuel belongs to the vehicle.
        const QStringList levels = {QStringLiteral("Full"), QStringLiteral("Empty"), QStringLiteral("1/8"),
                                    QStringLiteral("1/4"),  QStringLiteral("3/8"),   QStringLiteral("1/2"),
                                    QStringLiteral("5/8"),  QStringLiteral("3/4"),   QStringLiteral("7/8")};
        auto* fuel = Group(tsDetails, col1, QStringLiteral("Fuel"));
        auto* level = c.Bind(new TDBComboBox(tsDetails), QStringLiteral("cbFuelLevel"), m_stats.get(),
                             QStringLiteral("current_fuel_level"));
        level->SetItems(levels);
        auto* secondary = c.Bind(new TDBComboBox(tsDetails), QStringLiteral("cbSecondaryFuel"), m_vehicle.get(),
                                 QStringLiteral("SECONDARY_FUEL_TYPE"));
        // The list starts with an empty entry, so a secondary fuel that was picked can be taken
        // back.
        secondary->SetItems({QString(), QStringLiteral("ADBLUE"), QStringLiteral("DIESEL"), QStringLiteral("ELECTRIC"),
                             QStringLiteral("LEADED"), QStringLiteral("LPG"), QStringLiteral("UNLEADED")});
        auto* secondaryLevel = c.Bind(new TDBComboBox(tsDetails), QStringLiteral("cbSecondaryFuelLevel"), m_stats.get(),
                                      QStringLiteral("secondary_fuel_level"));
        secondaryLevel->SetItems(levels);
        fuel->addRow(QStringLiteral("Fuel Level"), level);
        fuel->addRow(QStringLiteral("Secondary Fuel"), secondary);
        fuel->addRow(QStringLiteral("Secondary Fuel Level"), secondaryLevel);
        // Kept as a member because SaveVehicleDetails looks at the colour of this box to decide
        // whether zero seats are refused. The same goes for edtInsValue further down.
        edtSeats = c.Edit(tsDetails, "No_Passengers");
        edtSeats->setObjectName(QStringLiteral("edtSeats"));
        fuel->addRow(QStringLiteral("No of Seats"), edtSeats);
        // The insurers' code the ABI picker writes.
        edtABICode = c.Edit(tsDetails, "ABICODE");
        edtABICode->setObjectName(QStringLiteral("edtABICode"));
        fuel->addRow(QStringLiteral("ABI Code"), edtABICode);
        auto* col2 = new QVBoxLayout;
        auto* engine = Group(tsDetails, col2, QStringLiteral("Engine"));
        for (const auto& [caption, field] :
             std::initializer_list<std::pair<const char*, const char*>>{{"Model Code", "ENGINE_MODEL_CODE"},
                                                                        {"Engine No", "Engine No"},
                                                                        {"Aspiration", "ASPIRATION"},
                                                                        {"Forward Gears", "GEARS"},
                                                                        {"CO2 (DVLA)", "CO2_EMISSIONS"},
                                                                        {"CO2 (Manufacturer)", "CO2_MANUFACTURER"}})
            engine->addRow(QString::fromLatin1(caption), c.Edit(tsDetails, field));
        auto* money = Group(tsDetails, col2, QStringLiteral("Financials"));
        edtInsValue = c.Edit(tsDetails, "InsValue");
        edtInsValue->setObjectName(QStringLiteral("edtInsValue"));
        money->addRow(QStringLiteral("List Price (P11D)"), c.Edit(tsDetails, "P11D"));
        money->addRow(QStringLiteral("Purchase Price"), c.Edit(tsDetails, "Purchase Price"));
        money->addRow(QStringLiteral("Insurance Value"), edtInsValue);
        money->addRow(QStringLiteral("Prep Price"), c.Edit(tsDetails, "prep_price"));
        money->addRow(QStringLiteral("Estimated Holding Cost"), c.Edit(tsDetails, "Estimated Holding Cost"));
        money->addRow(QStringLiteral("Department Code"), c.Edit(tsDetails, "DEPT_CODE"));
        auto* col3 = new QVBoxLayout;
        auto* dates = Group(tsDetails, col3, QStringLiteral("Date of"));
        // The same field as on the identity part at the top. Both controls share one source, so
        // they show one value and not two separate dates.
        dates->addRow(QStringLiteral("Registration"), c.Date(tsDetails, "Registration Date"));
        dates->addRow(QStringLiteral("Current Keeper"), c.Date(tsDetails, "DATE_OF_CURRENT_KEEPER"));
        dates->addRow(QStringLiteral("Manufacture"), c.Date(tsDetails, "DATE_OF_MANUFACTURE"));
        dates->addRow(QStringLiteral("Latest V5"), c.Date(tsDetails, "DATE_OF_LATEST_V5"));
        auto* specs = Group(tsDetails, col3, QStringLiteral("Specs and Tools"));
        // Here the field comes first and the caption second, the reverse of the engine list above.
        // Keep to this order when adding a line, as the compiler cannot tell the two strings
        // apart.
        for (const auto& [field, caption] :
             std::initializer_list<std::pair<const char*, const char*>>{{"Air_Con", "Air Conditioning"},
                                                                        {"Central_Lock", "Central Locking"},
                                                                        {"Cruise_Cont", "Cruise Control"},
                                                                        {"Elec_Windows", "Electric Windows"},
                                                                        {"Power_Steer", "Power Steering"},
                                                                        {"Roof_Rack", "Roof Rack"},
                                                                        {"Tacho", "Tacho"},
                                                                        {"Tow_Bar", "Tow Bar"},
                                                                        {"Spare Wheel", "Spare Wheel"},
                                                                        {"Other", "Others"},
                                                                        {"Tools", "Tools"},
                                                                        {"Radio", "Radio"}})
            specs->addRow(c.Check(tsDetails, field, caption));
        specs->addRow(QStringLiteral("Radio Code"), c.Edit(tsDetails, "Radio No"));
        grid->addLayout(col1, 0, 0);
        grid->addLayout(col2, 0, 1);
        grid->addLayout(col3, 0, 2);
    }
}

void TfrmVehicleDets::BuildUserFieldsTab(const TVehicleDetsControls& c)
{
    tsUserFields = AddDetailsPage("tsUserFields", "User Defined Fields");
    {
        auto* form = new QFormLayout(tsUserFields);
        TSetupTableSettingsGroup* setup =
            QuorvelConfigManager() ? QuorvelConfigManager()->SetupTableSettingsGroup() : nullptr;
        // The fields count from 1 and the labels from 0: i = 0 pairs label 0 with DefField_Text_1,
        // and i = 19 pairs label 19 with DefField_Text_20. The label array needs room for all 20.
        for (int i = 0; i < 20; ++i) {
            QString title;
            // The guard is inside the loop, so a title that cannot be read costs a message and an
            // empty label while the field itself and the ones after it are still built.
            if (setup)
                Guarded([&] { title = setup->GetDefFieldTitle(i + 1); });
            lblUserFieldTitles[i] = new QLabel(title, tsUserFields);
            // The byte array has to be a named variable because Edit receives only a pointer to
            // its characters, which must stay valid until the call has copied them into strings.
            const QByteArray field = "DefField_Text_" + QByteArray::number(i + 1);
            form->addRow(lblUserFieldTitles[i], c.Edit(tsUserFields, field.constData()));
        }
    }
}

void TfrmVehicleDets::BuildSalesTab(const TVehicleDetsControls& c)
{
    tsSales = AddDetailsPage("tsSales", "Vehicle Sales");
    {
        auto* layout = new QHBoxLayout(tsSales);
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("Guide Price"), c.Edit(tsSales, "SalePrice"));
        form->addRow(QStringLiteral("Sold Price"), c.Edit(tsSales, "SoldPrice"));
        form->addRow(QStringLiteral("Year"), c.Edit(tsSales, "VEHICLE_YEAR"));
        layout->addLayout(form);
        // Created here without data. FormShow gives the frame its vehicle and binds the sales
        // dataset, and SaveVehicleDetails stages what was entered.
        frameVehicleSales = new TframeVehicleSales(tsSales);
        layout->addWidget(frameVehicleSales, 1);
    }
}

// Builds only the empty grid. The rows are loaded by ShowTab when the tab is first opened, so a
// window in which nobody looks at the transactions does not pay for loading them.
void TfrmVehicleDets::BuildTransactionsTab()
{
    tsTransactions = AddDetailsPage("tsTransactions", "Transactions");
    {
        auto* layout = new QVBoxLayout(tsTransactions);
        grdTransactions = new TDataGrid(tsTransactions);
        grdTransactions->setObjectName(QStringLiteral("grdTransactions"));
        grdTransactions->SetEditing(false);
        for (const auto& [field, caption] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"O_DATE", "Date"}, {"O_REF_NO", "Ref No "}, {"O_STR_TYPE", "Type"}, {"O_NET", "Net"}})
            grdTransactions->AddColumn(QString::fromLatin1(field), QString::fromLatin1(caption));
        btnViewInvoice = new QPushButton(QStringLiteral("View Invoice"), tsTransactions);
        btnViewInvoice->setObjectName(QStringLiteral("btnViewInvoice"));
        // Stays disabled until ShowTab has loaded rows and found the invoice interface. A double
        // click on the grid does not pass through this button, which is why ViewInvoice checks the
        // same conditions itself.
        btnViewInvoice->setEnabled(false);
        layout->addWidget(grdTransactions, 1);
        layout->addWidget(btnViewInvoice, 0, Qt::AlignLeft);
        connect(btnViewInvoice, &QPushButton::clicked, this, [this] { Guarded([this] { ViewInvoice(); }); });
        connect(grdTransactions, &TDataGrid::RecordDoubleClicked, this,
                [this](int) { Guarded([this] { ViewInvoice(); }); });
    }
}

// The entry and the actual exit are shown read-only and changed through the dialogs behind the
// Edit buttons. Only the planned exit is typed in directly, and leaving one of its boxes runs
// ExitDetailsLeft.
void TfrmVehicleDets::BuildFleetTab(const TVehicleDetsControls& c)
{
    tsFleet = AddDetailsPage("tsFleet", "Fleet Details");
    {
        auto* layout = new QVBoxLayout(tsFleet);
        auto* groups = new QHBoxLayout;
        auto* entry = Group(tsFleet, groups, QStringLiteral("Fleet Entry"));
        dtEntryDate = c.Date(tsFleet, "Entry Date");
        dtEntryDate->SetReadOnly(true);
        frmStartMiles = c.Mileage(tsFleet, "frmStartMiles", m_stats.get(), "Starting Miles");
        frmStartMiles->edtMileageBase->SetReadOnly(true);
        btnEntryEdit = new QPushButton(QStringLiteral("Edit"), tsFleet);
        btnEntryEdit->setObjectName(QStringLiteral("btnEntryEdit"));
        entry->addRow(QStringLiteral("Date"), dtEntryDate);
        entry->addRow(QStringLiteral("Distance"), frmStartMiles);
        entry->addRow(btnEntryEdit);
        auto* planned = Group(tsFleet, groups, QStringLiteral("Planned Fleet Exit"));
        dtExitDate = c.Date(tsFleet, "Exit Date");
        frmExitMileage = c.Mileage(tsFleet, "frmExitMileage", m_vehicle.get(), "Exit Mileage");
        // Not a data field: UpdateTargetMpd writes the figure that the data module works out from
        // the planned exit, so it must be called again whenever the exit date or mileage changes.
        lblTargetMpd = new QLabel(tsFleet);
        lblTargetMpd->setObjectName(QStringLiteral("lblTargetMpd"));
        planned->addRow(QStringLiteral("Date"), dtExitDate);
        planned->addRow(QStringLiteral("Distance"), frmExitMileage);
        planned->addRow(QStringLiteral("Target Mpd"), lblTargetMpd);
        auto* actual = Group(tsFleet, groups, QStringLiteral("Actual Fleet Exit"));
        dtActualExitDate = c.Date(tsFleet, "Actual Exit Date");
        dtActualExitDate->SetReadOnly(true);
        frmActualExitMileage = c.Mileage(tsFleet, "frmActualExitMileage", m_vehicle.get(), "Actual Exit Mileage");
        frmActualExitMileage->edtMileageBase->SetReadOnly(true);
        btnActualExitEdit = new QPushButton(QStringLiteral("Edit"), tsFleet);
        btnActualExitEdit->setObjectName(QStringLiteral("btnActualExitEdit"));
        actual->addRow(QStringLiteral("Date"), dtActualExitDate);
        actual->addRow(QStringLiteral("Distance"), frmActualExitMileage);
        actual->addRow(btnActualExitEdit);
        layout->addLayout(groups);
        // The grid has columns but no source yet; ShowTab attaches the fleet history each time the
        // tab is shown.
        grdFleetHistory = new TDataGrid(tsFleet);
        grdFleetHistory->setObjectName(QStringLiteral("grdFleetHistory"));
        grdFleetHistory->SetEditing(false);
        for (const auto& [field, caption] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"TYPE_NAME", "Event"}, {"start_dt", "Start Date"}, {"end_dt", "End Date"}, {"NOTES", "Notes"}})
            grdFleetHistory->AddColumn(QString::fromLatin1(field), QString::fromLatin1(caption));
        layout->addWidget(grdFleetHistory, 1);
    }
}

void TfrmVehicleDets::BuildWeightsTab(const TVehicleDetsControls& c)
{
    tsWeights = AddDetailsPage("tsWeights", "Weights && Measures");
    {
        auto* grid = new QGridLayout(tsWeights);
        auto* col1 = new QVBoxLayout;
        auto* ext = Group(tsWeights, col1, QStringLiteral("External"));
        for (const auto& [caption, field] :
             std::initializer_list<std::pair<const char*, const char*>>{{"Summary", "Ext_Dims"},
                                                                        {"Length", "EXT_LENGTH"},
                                                                        {"Width", "EXT_WIDTH"},
                                                                        {"Height", "EXT_HEIGHT"},
                                                                        {"Wheelbase", "WHEELBASE"}})
            ext->addRow(QString::fromLatin1(caption), c.Edit(tsWeights, field));
        auto* intl = Group(tsWeights, col1, QStringLiteral("Internal"));
        for (const auto& [caption, field] :
             std::initializer_list<std::pair<const char*, const char*>>{{"Summary", "Int_Dims"},
                                                                        {"Length", "LOAD_LENGTH"},
                                                                        {"Width", "LOAD_WIDTH"},
                                                                        {"Height", "LOAD_HEIGHT"}})
            intl->addRow(QString::fromLatin1(caption), c.Edit(tsWeights, field));
        auto* col2 = new QVBoxLayout;
        auto* weights = Group(tsWeights, col2, QStringLiteral("Weights"));
        for (const auto& [caption, field] :
             std::initializer_list<std::pair<const char*, const char*>>{{"Load Weight", "Load_Weight"},
                                                                        {"GVW", "GVW"},
                                                                        {"Unladen Weight", "UNLADEN_WEIGHT"},
                                                                        {"Payload", "PAYLOAD"},
                                                                        {"Mass In Service", "MASS_IN_SERVICE"},
                                                                        {"Gross Weight", "GROSS_WEIGHT"}})
            weights->addRow(QString::fromLatin1(caption), c.Edit(tsWeights, field));
        // Rows count from 0, so row 5 is the sixth pair, Gross Weight. It is built and bound but
        // hidden. A pair added or removed above it shifts the index and would hide another weight.
        weights->setRowVisible(5, false);
        auto* towing = Group(tsWeights, col2, QStringLiteral("Towing"));
        for (const auto& [caption, field] :
             std::initializer_list<std::pair<const char*, const char*>>{{"Kerb Weight Min", "KERB_WEIGHT_MIN"},
                                                                        {"Kerb Weight Max", "KERB_WEIGHT_MAX"},
                                                                        {"Max Braked", "MAX_TOWABLE_MASS_BRAKED"},
                                                                        {"Max Unbraked", "MAX_TOWABLE_MASS_UNBRAKED"}})
            towing->addRow(QString::fromLatin1(caption), c.Edit(tsWeights, field));
        auto* col3 = new QVBoxLayout;
        auto* efficiency = Group(tsWeights, col3, QStringLiteral("Fuel Efficiency"));
        for (const auto& [caption, field] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"Miles per Gallon", "Miles_Per_Gallon"},
                 {"Combined MPG", "FUEL_CONS_COMBINED_MPG"},
                 {"Extra Urban MPG", "FUEL_CONS_EXTRA_URBAN_MPG"},
                 {"Urban Cold MPG", "FUEL_CONS_URBAN_COLD_MPG"}}) {
            // Spin boxes and not edits, so that consumption is entered as a number with two
            // decimals. The name follows the same pattern as the other controls, for example
            // spn_GEARS for a field GEARS.
            auto* spin = c.Bind(new TDBSpinEdit(tsWeights), QStringLiteral("spn_") + QString::fromLatin1(field),
                                m_vehicle.get(), QString::fromLatin1(field));
            spin->setDecimals(2);
            efficiency->addRow(QString::fromLatin1(caption), spin);
        }
        auto* info = Group(tsWeights, col3, QStringLiteral("Commercial Info"));
        info->addRow(QStringLiteral("Cab Type"), c.Edit(tsWeights, "CAB_TYPE"));
        info->addRow(QStringLiteral("Roof Config"), c.Edit(tsWeights, "VAN_ROOF_CONFIG"));
        info->addRow(QStringLiteral("Door Type"), c.Edit(tsWeights, "Door_Type"));
        info->addRow(c.Check(tsWeights, "DISTANCE_IN_KMS", "Distance in KMs"));
        grid->addLayout(col1, 0, 0);
        grid->addLayout(col2, 0, 1);
        grid->addLayout(col3, 0, 2);
    }
}

// The tab and its layout exist even when no document interface is registered or it returns no
// panel; the page is then just empty. ShowTab tests m_documents before using it for the same
// reason.
void TfrmVehicleDets::BuildDocumentsTab()
{
    tsDocuments = AddDetailsPage("tsDocuments", "Documents");
    new QVBoxLayout(tsDocuments);
    if (auto* documents = TUIManagerRegistry::Find<IVehicleDocuments>()) {
        m_documents = documents->CreateDocumentsPanel(tsDocuments);
        if (m_documents)
            tsDocuments->layout()->addWidget(m_documents->Widget());
    }
}

// Puts the identity part and the tabs into one scrolling body and leaves the ribbon outside it. It
// has to run after both have been built, as it measures their size hints.
void TfrmVehicleDets::LayOut(QTabWidget* ribbon, QWidget* top)
{
    // The details scroll under the ribbon, so that Save and every tab stay in reach on a screen
    // lower than the window.
    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(top);
    bodyLayout->addWidget(pcDetails, 1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sbDetails"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body grow with the window, so the scroll bars are needed only when the window is
    // smaller than the body's minimum.
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ribbon);
    layout->addWidget(scroll, 1);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The wanted size is the body's hint plus room for the scroll bar, the ribbon and 24
        // pixels more. Each side is then cut to the usable screen: 1400 by 1100 on a 1280 by 984
        // area opens as 1280 by 984.
        const QSize wanted =
            body->sizeHint() + QSize(scroll->verticalScrollBar()->sizeHint().width(), ribbon->sizeHint().height() + 24);
        resize(wanted.boundedTo(screen->availableGeometry().size()));
    }
}

// Joins every action and button to its work, each step under Guarded or kept small. It runs after
// the tabs have been added, because QTabWidget already announces a current page when the first one
// is inserted.
void TfrmVehicleDets::ConnectCommands()
{
    // Looks the action up by name at run time, so AName must be one that BuildRibbon registered.
    // The step is copied into the slot, and the window is the receiver, which ends the connection
    // when the window goes.
    auto on = [this](const char* AName, auto AStep) {
        connect(Action(QString::fromLatin1(AName)), &QAction::triggered, this, [AStep] { Guarded(AStep); });
    };
    // A save that fails a check returns false without setting a modal result, so the window stays
    // open on the faulty field.
    on("acSave", [this] { SaveVehicleDetails(true); });
    on("acCancel", [this] { SetModalResult(mrCancel); });
    on("acClose", [this] { SetModalResult(mrCancel); });
    on("acHistory", [this] { m_dm->ShowExpenses(); });
    // Here and in the handlers below the interface is fetched again at the moment of use.
    // FindNeighbours has kept the action disabled if it was not registered when the window was
    // built.
    on("acViewNotes",
       [this] { TUIManagerRegistry::Require<IVehicleNotes>()->ShowEntityNotes(m_dm->GetRegistrationNo()); });
    on("acNewTask", [this] {
        TUIManagerRegistry::Require<IVehicleNotes>()->AddTask(m_dm->GetRegistrationNo(),
                                                              QuorvelApplication()->GetCurrentSiteID());
    });
    // Defleeting turns into refleeting and back with the state of the vehicle, so the caption and
    // the exit controls are refreshed right after it, and the Rival caption too.
    on("acDefleet", [this] {
        m_dm->DefleetRefleetVehicle();
        UpdateFleetStatus();
        UpdateRivalCaption();
    });
    on("acEntryDetails", [this] {
        TfrmVehicleEntryDets entry(m_dm, this);
        entry.ShowModal();
    });
    on("acResetToAvailable", [this] { ResetToAvailable(); });
    on("acRival", [this] {
        m_dm->ToggleRivalFleet();
        UpdateRivalCaption();
    });
    on("acFleetHistory", [this] { m_dm->ShowVehicleHistory(); });
    on("acTransfer", [this] { Transfer(); });
    // Both sales actions open the same kind of invoice, type 10. The credit note and the two
    // purchase actions differ from it only in the number handed to NewInvoice.
    on("acNewSalesInvoice", [this] { NewInvoice(10); });
    on("acSundrySalesInvoice", [this] { NewInvoice(10); });
    on("acSundryCreditNote", [this] { NewInvoice(12); });
    on("acSundryPurchaseInvoice", [this] { NewInvoice(17); });
    on("acSundryPurchaseCreditNote", [this] { NewInvoice(18); });
    on("acViewDamageItems", [this] {
        TDisplayWEXUI* portal = TDisplayWEXUI::GetInstance();
        // The last list alternates names and values: RESOURCE_ID is followed by the encoded
        // registration number. An entry added alone would shift every pair after it.
        portal->DisplayPage(QStringLiteral("DISPLAY_RESOURCE_DEFECTS"), QStringLiteral("Display Defects"), QString(),
                            {}, {QStringLiteral("RESOURCE_ID"), portal->EncodePkey(m_dm->GetRegistrationNo())});
    });
    on("acViewDocuments", [this] {
        TDisplayWEXUI* portal = TDisplayWEXUI::GetInstance();
        portal->DisplayPage(QStringLiteral("DISPLAY_DOCUMENTS"), QStringLiteral("Display Availability"), QString(), {},
                            {QStringLiteral("SOURCE"), QStringLiteral("resource"), QStringLiteral("SOURCE_ID"),
                             portal->EncodePkey(m_dm->GetRegistrationNo())});
    });
    on("acCreateMobileJob", [this] {
        QAction* job = Action(QStringLiteral("acCreateMobileJob"));
        // The action is off while the job is created, so a second click cannot start another one
        // if the call opens a dialog or handles events. The scope guard turns it on again on a
        // normal return and when an exception is thrown.
        job->setEnabled(false);
        const auto restore = qScopeGuard([job] { job->setEnabled(true); });
        TUIManagerRegistry::Require<IVehicleMobileJobs>()->CreateMobileJob(m_dm->GetRegistrationNo(), m_dm->Clock());
    });
    on("acViewInspections",
       [this] { TUIManagerRegistry::Require<IVehicleMobileJobs>()->DisplayMobileJobList(m_dm->GetRegistrationNo()); });
    on("acInspectableItems", [this] {
        TUIManagerRegistry::Require<IVehicleInspectableItems>()->ShowInspectableItems(m_dm->GetRegistrationNo());
    });
    on("acBookingHistory", [this] {
        TUIManagerRegistry::Require<IVehicleBookingHistory>()->ShowBookingHistory(m_dm->GetRegistrationNo());
    });
    on("acViewTracker", [this] {
        TUIManagerRegistry::Require<IVehicleTracker>()->ShowTrackerDetails(QuorvelApplication()->GetCurrentSiteID(),
                                                                           m_dm->GetRegistrationNo());
    });
    on("acPreRentalCheck", [this] {
        m_dm->DoPreRentalCheck(m_dm->GetRegistrationNo(), false, true, false, QString(), QString(), QString(), false,
                               false);
    });
    connect(btnLookup, &QPushButton::clicked, this, [this] { Guarded([this] { Lookup(); }); });
    connect(btnChangeReg, &QPushButton::clicked, this, [this] { Guarded([this] { m_dm->ShowChangeRegistration(); }); });
    connect(btnMakeModel, &QPushButton::clicked, this, [this] { Guarded([this] { SelectMakeModel(); }); });
    // Leaving the registration box starts a look-up only when the box is writable and the vehicle
    // has no make and model key yet. Once a look-up has filled the key, moving through the box
    // does not ask again.
    connect(edtRegistrationNo, &QLineEdit::editingFinished, this, [this] {
        if (!edtRegistrationNo->isReadOnly()
            && m_dm->qVehicleDets()->FieldByName(QStringLiteral("MAKE_MODEL_PKEY"))->AsString().isEmpty())
            Guarded([this] { Lookup(); });
    });
    // Follows the tick as it changes. The signal is not sent when the value stays the same, so
    // FormShow applies the same two settings once for the vehicle that is opened.
    connect(chkBaseSiteExists, &QCheckBox::toggled, this, [this](bool AOn) {
        cbBaseSite->setEnabled(AOn);
        cbBaseSite->setStyleSheet(AOn ? QStringLiteral("background-color: white;") : QString());
    });
    connect(btnEntryEdit, &QPushButton::clicked, this, [this] {
        Guarded([this] { TfrmChangeOnfleetDetails::ShowChangeOnfleet(m_dm); });
        // The tab is already the current one, so no change signal would come. Calling ShowTab
        // directly reloads the history, which the dialog may have altered.
        ShowTab(pcDetails->indexOf(tsFleet));
    });
    connect(btnActualExitEdit, &QPushButton::clicked, this, [this] {
        Guarded([this] { TfrmChangeDefleetDetails::ShowChangeDefleet(m_dm); });
        ShowTab(pcDetails->indexOf(tsFleet));
    });
    connect(pcDetails, &QTabWidget::currentChanged, this,
            [this](int AIndex) { Guarded([this, AIndex] { ShowTab(AIndex); }); });
    connect(dtExitDate, &QLineEdit::editingFinished, this, [this] { ExitDetailsLeft(); });
    // The planned mileage can be typed in either box of the frame, so both are connected; with
    // only one of them the target figure could go stale.
    connect(frmExitMileage->edtMileageBase, &QLineEdit::editingFinished, this, [this] { ExitDetailsLeft(); });
    connect(frmExitMileage->edtMileageConverted, &QLineEdit::editingFinished, this, [this] { ExitDetailsLeft(); });
}

// Runs after the Attributes page has its layout. The panel depends on the group and the model the
// vehicle has at this moment, and it is not rebuilt here if either is changed later in the window.
void TfrmVehicleDets::BuildAttributesPanel()
{
    // Attributes: the group's category type and the model name choose the definitions.
    m_dm->OpenGroups();
    if (auto* panels = TUIManagerRegistry::Find<IVehicleAttributePanels>()) {
        // Under one guard, so that a failing panel leaves the rest of the window usable.
        // m_attributes then stays empty and SaveVehicleDetails skips the attribute values.
        Guarded([&] {
            TMWClientQuery* vehicle = m_dm->qVehicleDets();
            TMWClientQuery* groups = m_dm->qGroup();
            QString categoryType;
            // Moves the cursor of the group dataset to the vehicle's group. If the dataset is
            // closed or the group is not found, the category type stays an empty string and the
            // panel is still asked for.
            if (groups->Active() && groups->Locate(QStringLiteral("Group"), m_dm->GetGroup()))
                categoryType = groups->FieldByName(QStringLiteral("VEHICLE_CATEGORY_TYPE_ID"))->AsString();
            m_attributes = panels->CreateEditorPanel(
                tsAttributes, m_dm->GetVehicleStockCode(), categoryType,
                vehicle->Active() ? vehicle->FieldByName(QStringLiteral("Model"))->AsString() : QString(),
                m_dm->qVehicleStats(), vehicle);
            if (m_attributes)
                tsAttributes->layout()->addWidget(m_attributes->Widget());
        });
    }
}

// The grids are child widgets, which the base class deletes only after the members of this class
// are gone. Without detaching them first they would for a while point to sources and transaction
// rows that no longer exist.
TfrmVehicleDets::~TfrmVehicleDets()
{
    grdFleetHistory->SetDataSource(nullptr);
    grdTransactions->SetDataSource(nullptr);
}

// The window owns the action, and the Actions table holds it under its object name, which is the
// key used by Action and SetActionEnabled. Adding a second action under the same name would
// replace the first in the table.
QAction* TfrmVehicleDets::AddAction(const char* AName, const char* ACaption)
{
    auto* action = new QAction(QString::fromLatin1(ACaption), this);
    action->setObjectName(QString::fromLatin1(AName));
    Actions.insert(action->objectName(), action);
    return action;
}

// An action is enabled only if the caller wants it and m_available does not forbid it. With
// acViewNotes listed as false, a request for true still leaves it disabled; acSave is not listed,
// so the default true lets the request decide. Unknown names are ignored.
void TfrmVehicleDets::SetActionEnabled(const char* AName, bool AEnabled)
{
    const QString name = QString::fromLatin1(AName);
    if (QAction* action = Action(name))
        action->setEnabled(AEnabled && m_available.value(name, true));
}

// Asked afresh on each call, unlike m_available, because the answer depends on the current site
// and not only on whether the interface exists.
bool TfrmVehicleDets::MobileEnabled()
{
    IVehicleMobileJobs* jobs = TUIManagerRegistry::Find<IVehicleMobileJobs>();
    return jobs && jobs->IsSiteMobileEnabled(QuorvelApplication()->GetCurrentSiteID());
}

// Mode 0 is full editing. Other modes shut the whole window and then open a short list again:
// saving, closing, booking history and the mileage frames; mode 2 adds transfer, tracker, defects,
// the rental check and mobile jobs.
void TfrmVehicleDets::SetAccessMode(int AMode)
{
    m_accessMode = AMode;
    // Everything is switched on first and the special cases are narrowed afterwards. Moving this
    // loop below them would wipe out the conditions for the query, Rival and mobile actions.
    for (QAction* action : std::as_const(Actions))
        SetActionEnabled(action->objectName().toLatin1().constData(), true);
    SetActionEnabled("acQuery", !m_queries.isEmpty());
    // Each step of the chain may be null, so the tests run from left to right and stop at the
    // first missing part, which counts as Rival being off.
    const bool rival = QuorvelConfigManager() && QuorvelConfigManager()->RivalConfigGroup()
                       && QuorvelConfigManager()->RivalConfigGroup()->GetRivalEnabled();
    SetActionEnabled("acRival", rival);
    if (AMode == 0) {
        SetActionEnabled("acClose", false);
        SetActionEnabled("acCreateMobileJob", MobileEnabled());
        SetActionEnabled("acViewInspections", MobileEnabled());
        return;
    }
    // From here on the order is shut first, open second. Actions are separate objects from the
    // controls, so they need a loop of their own.
    DisableAllControls();
    for (QAction* action : std::as_const(Actions))
        action->setEnabled(false);
    // The ribbon and its bars have to be enabled again, because a Qt widget takes no input while
    // one of its parents is disabled, however its own actions are set.
    if (QWidget* ribbon = findChild<QWidget*>(QStringLiteral("dxRibbon"))) {
        ribbon->setEnabled(true);
        for (QWidget* bar : ribbon->findChildren<TToolBar*>())
            bar->setEnabled(true);
    }
    // These still go through SetActionEnabled, so acBookingHistory stays off when its interface is
    // not registered.
    for (const char* name : {"acClose", "acCancel", "acSave", "acBookingHistory"})
        SetActionEnabled(name, true);
    EnableChildControls(grpMileage);
    for (TframeMileageDB* frame : {frmToDate, frmLost}) {
        frame->setEnabled(true);
        EnableChildControls(frame);
    }
    // The mileage frames lie on this page, so it must be enabled too or they would remain locked.
    tsManagement->setEnabled(true);
    if (AMode == 2) {
        for (const char* name : {"acTransfer", "acViewTracker", "acViewDamageItems", "acPreRentalCheck"})
            SetActionEnabled(name, true);
        SetActionEnabled("acCreateMobileJob", MobileEnabled());
        SetActionEnabled("acViewInspections", MobileEnabled());
    }
}

// Completes the window for the loaded vehicle. The dataset must be in edit before a new vehicle
// gets its entry date, and the entry dialog must be confirmed before the mileage figures are
// copied from it.
void TfrmVehicleDets::FormShow()
{
    TfrmBaseFormClass::FormShow();
    TMWClientQuery* vehicle = m_dm->qVehicleDets();
    TMWClientQuery* stats = m_dm->qVehicleStats();
    frameVehicleSales->SetVehicleID(m_dm->GetVehicleStockCode());
    // Binding the sales is guarded by itself, so a vehicle whose sales data cannot be read still
    // opens with the other tabs working.
    Guarded([this] { frameVehicleSales->Bind(m_dm->GetVehicleForSale()); });
    const bool baseSite = chkBaseSiteExists->isChecked();
    cbBaseSite->setEnabled(baseSite);
    cbBaseSite->setStyleSheet(baseSite ? QStringLiteral("background-color: white;") : QString());
    // The vehicle is put into edit as soon as it is shown, so the bound controls can take input. A
    // record that is already being edited or inserted is left as it is.
    if (vehicle->Active() && !Editing(vehicle))
        vehicle->Edit();
    UpdateTargetMpd();
    UpdateFleetStatus();
    if (m_newVehicle) {
        edtRegistrationNo->SetReadOnly(false);
        edtRegistrationNo->setEnabled(true);
        // Today's date is the starting value for the dialog that opens next; DatePart drops the
        // time of day.
        vehicle->FieldByName(QStringLiteral("Entry Date"))->SetAsDateTime(m_dm->Clock().DatePart());
        TfrmVehicleEntryDets entry(m_dm, this);
        if (entry.ShowModal() != mrOk) {
            // Cancelling the entry dialog cancels the whole window. The result is set from the
            // event loop after FormShow has returned, since the window is still in the middle of
            // being shown here, and the rest of the set-up is skipped.
            QTimer::singleShot(0, this, [this] { SetModalResult(mrCancel); });
            return;
        }
        if (!Editing(stats))
            stats->Edit();
        // A new vehicle has covered no distance on the fleet yet, so both figures begin at the
        // starting reading: with 12000 starting miles, Lost Miles and Miles to Date are both
        // 12000.
        stats->FieldByName(QStringLiteral("Lost Miles"))
            ->SetValue(stats->FieldByName(QStringLiteral("Starting Miles"))->Value());
        stats->FieldByName(QStringLiteral("Miles to Date"))
            ->SetValue(stats->FieldByName(QStringLiteral("Starting Miles"))->Value());
        edtRegistrationNo->setFocus();
    }
    Reference = m_dm->GetRegistrationNo();
    Topic = QStringLiteral("Vehicle");
    // The current site can be chosen only for a new vehicle; a stored one changes site through
    // Transfer.
    cbCurrentSite->setEnabled(m_newVehicle);
    // A new vehicle has nothing stored under its registration number yet, so notes and maintenance
    // history are held back until it has been saved and opened again.
    SetActionEnabled("acNewNote", !m_newVehicle);
    SetActionEnabled("acViewNotes", !m_newVehicle);
    SetActionEnabled("acHistory", !m_newVehicle);
    UpdateRivalCaption();
    LocateMakeModel();
    btnLookup->setEnabled(TUIManagerRegistry::Find<IVehicleLookupCore>() != nullptr);
    MarkRequiredFields();
    // Alerts are shown for stored vehicles only, and a failure there gives a message without
    // stopping the rest of the set-up.
    if (!m_newVehicle)
        if (auto* notes = TUIManagerRegistry::Find<IVehicleNotes>())
            Guarded([&] { notes->ShowEntityAlertNotes(m_dm->GetRegistrationNo()); });
    pcDetails->setCurrentWidget(tsManagement);
    btnChangeReg->setVisible(true);
    edtCurrentRegNo->setVisible(true);
    // The flag is stored as -1 for yes. A closed dataset counts as no tracker, and the frame and
    // its label are hidden together.
    const bool tracker = vehicle->Active() && vehicle->FieldByName(QStringLiteral("TRACKER_FITTED"))->AsInteger() == -1;
    frmTracker->setVisible(tracker);
    lblTracker->setVisible(tracker);
}

// The caption names what the click will do and not the present state, so it must be refreshed
// after each toggle. With Rival switched off the method leaves before asking whether the vehicle
// is in that fleet.
void TfrmVehicleDets::UpdateRivalCaption()
{
    const bool rival = QuorvelConfigManager() && QuorvelConfigManager()->RivalConfigGroup()
                       && QuorvelConfigManager()->RivalConfigGroup()->GetRivalEnabled();
    SetActionEnabled("acRival", rival);
    if (!rival)
        return;
    Guarded([this] {
        const bool in = m_dm->GetVehicleAvailability()->IsInRivalFleet(m_dm->GetVehicleStockCode());
        Action(QStringLiteral("acRival"))
            ->setText(in ? QStringLiteral("Remove from Rival") : QStringLiteral("Add to Rival"));
    });
}

void TfrmVehicleDets::UpdateTargetMpd()
{
    lblTargetMpd->setText(m_dm->GetMilesPerDayToExit());
}

// Only warns: the date stays as typed and the target figure is still recalculated.
// SaveVehicleDetails makes the same check and refuses to go on. While m_exitDropped is set,
// neither the warning nor the recalculation happens.
void TfrmVehicleDets::ExitDetailsLeft()
{
    if (m_exitDropped)
        return;
    if (!m_dm->IsExitDateValid())
        ShowMessage(QStringLiteral("Note - Proposed Exit Date must be after Entry Date"));
    UpdateTargetMpd();
}

// Sets the caption and the exit controls from one question to the data module. The action offers
// the opposite of the present state, and the Edit button for the actual exit works only on a
// vehicle that is off the fleet.
void TfrmVehicleDets::UpdateFleetStatus()
{
    const bool offFleet = m_dm->IsOffFleet();
    Action(QStringLiteral("acDefleet"))->setText(offFleet ? QStringLiteral("&Refleet") : QStringLiteral("&Defleet"));
    dtActualExitDate->SetColor(offFleet ? clYellow : clWhite);
    if (!offFleet)
        frmActualExitMileage->edtMileageBase->SetColor(clWhite);
    dtActualExitDate->setEnabled(!offFleet);
    frmActualExitMileage->setEnabled(!offFleet);
    btnActualExitEdit->setEnabled(offFleet);
}

// Fills the unbound make and model boxes from the cached table, using the vehicle's
// MAKE_MODEL_PKEY. All the strings start empty and are written in every case, so if nothing
// matches the boxes are cleared and do not keep the details of an earlier model.
void TfrmVehicleDets::LocateMakeModel()
{
    QString make, model, body, fuel, transmission, engine, doors, category;
    TMWClientQuery* vehicle = m_dm->qVehicleDets();
    TGlobalCC* cache = GlobalCC();
    if (cache && cache->mtMakeModel && vehicle->Active()
        && cache->mtMakeModel->Locate(QStringLiteral("MakeModel No"),
                                      vehicle->FieldByName(QStringLiteral("MAKE_MODEL_PKEY"))->Value())) {
        // Uses FindField with a null test, so a cached table without one of these columns gives an
        // empty box and not an error.
        auto text = [cache](const char* AField) {
            TField* field = cache->mtMakeModel->FindField(QString::fromLatin1(AField));
            return field ? field->AsString() : QString();
        };
        make = text("Make");
        model = text("Model");
        body = text("BODY_STYLE");
        fuel = text("FUEL_TYPE");
        transmission = text("TRANSMISSION");
        engine = text("ENGINE_SIZE");
        doors = text("NUMBER_OF_DOORS");
        category = text("CATEGORY_DESCRIPTION");
    }
    edtMake->setText(make);
    edtModel->setText(model);
    edtBodyStyle->setText(body);
    edtFuel->setText(fuel);
    edtTransmission->setText(transmission);
    edtEngineSize->setText(engine);
    edtDoors->setText(doors);
    edtCategory->setText(category);
}

// The boxes are read from the cache, so the cache is refreshed between choosing a model and
// showing it. In the other order a model added during the choice would not be found.
void TfrmVehicleDets::SelectMakeModel()
{
    m_dm->SelectMakeModel();
    if (TGlobalCC* cache = GlobalCC())
        cache->RefreshMakeAndModel();
    LocateMakeModel();
}

// Fetches the details for the registration through the data module and reports failures. A failure
// that may pass can be scheduled for another try a day later, if the user agrees.
void TfrmVehicleDets::Lookup()
{
    // Without a registered look-up the registration is only typed.
    if (!TUIManagerRegistry::Find<IVehicleLookupCore>())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Runs on every way out, including an exception: the boxes then match whatever key the vehicle
    // has by now, and the wait cursor set above is taken off exactly once.
    const auto restore = qScopeGuard([this] {
        LocateMakeModel();
        QApplication::restoreOverrideCursor();
    });
    QString errors;
    bool retry = false;
    m_dm->LookupVehicleDetails(errors, retry);
    if (errors.isEmpty())
        return;
    const QString text = QStringLiteral("Errors have occured.") + LineBreak + errors;
    // If the data module says a retry makes no sense, the errors are only shown and no question is
    // asked.
    if (!retry) {
        MessageDlg(text, mtError, {mbOK});
        return;
    }
    if (MessageDlg(text + LineBreak + QStringLiteral("Would you like to retry automatically in 24 hours time"),
                   mtConfirmation, mbYesNo)
        == mrYes) {
        // A TDateTime counts in days, so adding 1 means 24 hours: 45000.5, a noon, becomes
        // 45001.5, noon on the next day. This agrees with the wording of the question.
        TUIManagerRegistry::Require<IVehicleLookupCore>()->ScheduleLookupRetry(
            QuotedStr(m_dm->GetCurrentRegNo()), 1, TDateTime(m_dm->Clock().Value() + 1), true);
    }
}

// Posts what was typed, checks it, then stages the attribute and sales values. It returns false at
// the first failed check. It does not store the vehicle itself: acSave only ends the window with
// mrOk, and Transfer calls SaveVehicle after it.
bool TfrmVehicleDets::SaveVehicleDetails(bool ACloseAfter)
{
    TMWClientQuery* vehicle = m_dm->qVehicleDets();
    TMWClientQuery* stats = m_dm->qVehicleStats();
    TField* model = vehicle->FieldByName(QStringLiteral("Model"));
    const QString trimmed = model->AsString().trimmed();
    // Written back only if trimming changes something: " FOCUS " becomes "FOCUS", while a clean
    // name does not put the dataset into edit for nothing.
    if (trimmed != model->AsString()) {
        if (!Editing(vehicle))
            vehicle->Edit();
        model->SetAsString(trimmed);
    }
    // Both datasets are posted before the checks, which read the fields and not the text in the
    // boxes.
    if (Editing(stats))
        stats->Post();
    if (Editing(vehicle))
        vehicle->Post();
    // Empty counts as zero, and the fraction is cut off before comparing: 0.75 becomes 0 and is
    // refused, 1.2 becomes 1 and passes.
    auto zero = [vehicle](const char* AField) {
        TField* field = vehicle->FieldByName(QString::fromLatin1(AField));
        return field->IsNull() || qint64(field->AsFloat()) == 0;
    };
    // The yellow colour serves as the flag that the field is required; with any other colour zero
    // is accepted. Changing how boxes are coloured therefore changes what can be saved. The
    // insurance value below follows the same rule.
    if (edtSeats->Color() == clYellow && zero("No_Passengers")) {
        ShowMessage(QStringLiteral("No of Seats cannot be zero"));
        pcDetails->setCurrentWidget(tsDetails);
        return false;
    }
    if (edtInsValue->Color() == clYellow && zero("InsValue")) {
        ShowMessage(QStringLiteral("The Insurance Value cannot be zero"));
        pcDetails->setCurrentWidget(tsDetails);
        return false;
    }
    if (!m_dm->IsExitDateValid()) {
        ShowMessage(QStringLiteral("Note - Proposed Exit Date must be after Entry Date"));
        return false;
    }
    if (!m_dm->IsExitMileageValid()) {
        ShowMessage(QStringLiteral("Note - Proposed Exit Mileage must be after Entry Mileage"));
        return false;
    }
    if (!CheckMandatoryFields())
        return false;
    // Staging comes after the last check, so a refused save hands over nothing. The values from
    // the attributes panel are kept in m_withVehicle, which goes to SaveVehicle along with the
    // vehicle.
    if (m_attributes)
        m_withVehicle = m_attributes->StageValues();
    frameVehicleSales->Stage();
    // Transfer passes false here because it needs the window to stay open while it stores the
    // vehicle and shows its own dialog.
    if (ACloseAfter)
        SetModalResult(mrOk);
    return true;
}

// Refuses vehicles that are out or going out, stores pending input, then runs the transfer dialog.
// After a successful transfer the vehicle is loaded afresh, so unsaved input must have been stored
// by then.
void TfrmVehicleDets::Transfer()
{
    // Trimmed and put in upper case, so that padding or mixed case in the stored status does not
    // let a hired vehicle through.
    const QString status = m_dm->qVehicleStats()->FieldByName(QStringLiteral("Status"))->AsString().trimmed().toUpper();
    if (status == QLatin1String("ON HIRE") || status == QLatin1String("CHECKING OUT")) {
        MessageDlg(QStringLiteral("You can not transfer a vehicle with a status of \"ON HIRE\"."), mtError, {mbOK});
        return;
    }
    // Only mode 0 lets the whole record be edited, so the other modes go straight to the dialog
    // without saving. A failed check stops the transfer.
    if (m_accessMode == 0) {
        if (!SaveVehicleDetails(false))
            return;
        // What was typed is stored before the transfer reloads the vehicle.
        m_dm->SaveVehicle(m_newVehicle, m_withVehicle);
        // The vehicle now exists in storage. Leaving the flag set would make a later save treat it
        // as new once more.
        m_newVehicle = false;
    }
    TBookingConfigGroup* booking = QuorvelConfigManager()->BookingConfigGroup();
    const TModalResult result = TUIManagerRegistry::Require<IVehicleUIManager>()->ShowTransferVehicle(
        m_dm->GetVehicleStockCode(), m_dm->GetRegistrationNo(), QString(), booking->GetBookingTransferTimeInMinutes(),
        booking->GetBookingTransferStatus());
    // Loading replaces the records, so the vehicle is put into edit again, as FormShow does, and
    // the window goes on accepting input. A cancelled dialog leaves everything as it was.
    if (result == mrOk) {
        m_dm->LoadVehicle(m_dm->GetRegistrationNo());
        if (m_dm->qVehicleDets()->Active())
            m_dm->qVehicleDets()->Edit();
    }
}

// On a site with mobile jobs, a pending job blocks the reset whatever the user answers; the
// question only decides whether the job list is shown. Other sites go directly to the reset.
void TfrmVehicleDets::ResetToAvailable()
{
    if (auto* jobs = TUIManagerRegistry::Find<IVehicleMobileJobs>();
        jobs && jobs->IsSiteMobileEnabled(QuorvelApplication()->GetCurrentSiteID())) {
        if (jobs->HasCurrentJobs(m_dm->GetRegistrationNo()) > 0) {
            if (MessageDlg(QStringLiteral("There is a pending job for this vehicle, cannot reset to available")
                               + QStringLiteral(" Do you wish to view the jobs?"),
                           mtConfirmation, mbYesNo)
                == mrYes)
                jobs->DisplayMobileJobList(m_dm->GetRegistrationNo());
            return;
        }
    }
    m_dm->ResetToAvailable();
}

// The invoice is made for the base site if the vehicle has one, marked by -1, and otherwise for
// the current site. The empty string stands where ViewInvoice passes the number of an existing
// invoice, so here a new one is opened.
void TfrmVehicleDets::NewInvoice(int AType)
{
    TMWClientQuery* vehicle = m_dm->qVehicleDets();
    const bool base = vehicle->FieldByName(QStringLiteral("BaseSiteExists"))->AsInteger() == -1;
    const QString site =
        vehicle->FieldByName(base ? QStringLiteral("Base Site") : QStringLiteral("Current Site"))->AsString();
    TUIManagerRegistry::Require<IVehicleInvoices>()->ShowInvoice(AType, QString(), site, m_dm->GetRegistrationNo());
}

void TfrmVehicleDets::ViewInvoice()
{
    // Reached from the button and from a double click, so it leaves quietly if the tab was never
    // loaded, no invoice interface is registered or there are no rows.
    auto* invoices = TUIManagerRegistry::Find<IVehicleInvoices>();
    if (!m_transactions || !invoices || m_transactions->GetDataset()->IsEmpty())
        return;
    TDataSet* rows = m_transactions->GetDataset();
    TMWClientQuery* vehicle = m_dm->qVehicleDets();
    const bool base = vehicle->FieldByName(QStringLiteral("BaseSiteExists"))->AsInteger() == -1;
    const QString site =
        vehicle->FieldByName(base ? QStringLiteral("Base Site") : QStringLiteral("Current Site"))->AsString();
    // The type and the invoice number both come from the current row of the transactions. The
    // interface translates the transaction's type into the kind of invoice, and the site is chosen
    // as in NewInvoice.
    invoices->ShowInvoice(invoices->InvoiceTypeOfTransaction(rows->FieldByName(QStringLiteral("O_TYPE"))->AsString()),
                          rows->FieldByName(QStringLiteral("o_inv_id"))->AsString(), site, m_dm->GetRegistrationNo());
}

// Loads a tab's data when it is shown. The fleet history is read again each time, the transactions
// once per window, and the documents panel is told the registration number on each visit. For
// other pages nothing happens.
void TfrmVehicleDets::ShowTab(int AIndex)
{
    QWidget* tab = pcDetails->widget(AIndex);
    if (tab == tsFleet) {
        m_dm->LoadFleetHistory();
        m_fleetHistory->SetDataSet(m_dm->GetFleetHistoryDataset());
        grdFleetHistory->SetDataSource(m_fleetHistory.get());
    } else if (tab == tsTransactions && !m_transactions) {
        // The window owns the object from here on, and its presence is what marks the transactions
        // as loaded. If loading throws, the message appears and later visits do not try again.
        m_transactions.reset(TVehicleTransactionManager::GetInstance()->NewVehicleTransaction());
        m_transactions->LoadVehicleTransactionsForVehicleRegistration(m_dm->GetRegistrationNo());
        TDataSet* rows = m_transactions->GetDataset();
        // Set before the grid is attached, so the first painting already uses it. Only the
        // displayed text changes: a value such as "10" is shown as its invoice type name, and a
        // text that is not a whole number is shown as it stands.
        if (TField* type = rows->FindField(QStringLiteral("O_STR_TYPE")))
            type->OnGetText = [](TField* AField, QString& AText, bool) {
                bool isCode = false;
                const int code = AField->AsString().trimmed().toInt(&isCode);
                AText = isCode ? TInvoiceManager::GetInvoiceTypeName(code) : AField->AsString();
            };
        m_transactionRows->SetDataSet(rows);
        grdTransactions->SetDataSource(m_transactionRows.get());
        btnViewInvoice->setEnabled(!rows->IsEmpty() && TUIManagerRegistry::Find<IVehicleInvoices>() != nullptr);
    } else if (tab == tsDocuments && m_documents) {
        m_documents->SetItem(m_dm->GetRegistrationNo());
    }
}

// The list and the menu are emptied together and filled in step, because RunUserQuery finds the
// text of a query by the caption of its entry. Without the query interface both stay empty, and
// SetAccessMode disables acQuery.
void TfrmVehicleDets::BuildQueryMenu()
{
    m_queries.clear();
    mnuQuery->clear();
    auto* queries = TUIManagerRegistry::Find<IVehicleUserQueries>();
    if (!queries)
        return;
    Guarded([&] {
        // Only texts that begin with the tag are meant for a single vehicle and are offered here;
        // the rest are passed over.
        for (const auto& [name, text] : queries->GetQueries())
            if (text.startsWith(QLatin1String("@:vehicle_id"))) {
                m_queries.append({name, text});
                QAction* entry = mnuQuery->addAction(name);
                connect(entry, &QAction::triggered, this,
                        [this, entry] { Guarded([&] { RunUserQuery(entry->text()); }); });
            }
    });
}

// Turns a stored text into one that can run. With registration AB12, the text @:vehicle_id"Cost"
// SELECT X WHERE R = :vehicle_id loses everything up to SELECT and becomes SELECT X WHERE R =
// 'AB12'.
QString TfrmVehicleDets::PrepareUserQuery(const QString& AText, const QString& ARegistrationNo)
{
    QString text = AText;
    // Up to and including the second double quote and the one character after it go; with a
    // single double quote, up to that quote and the character after it.
    const qsizetype first = text.indexOf(u'"');
    if (first >= 0) {
        const qsizetype second = text.indexOf(u'"', first + 1);
        // In that example the quotes are at 12 and 17, so the end is 19: one step past the second
        // quote and one more past the blank. If the result lies beyond the text, mid returns an
        // empty string.
        const qsizetype end = (second >= 0 ? second : first) + 2;
        text = text.mid(end);
    }
    // Needed for texts without double quotes, where the leading tag is still there; 12 is its
    // length. It must go before the replacement below, which would otherwise turn the :vehicle_id
    // inside the tag into a value and leave a stray @.
    const qsizetype tag = text.indexOf(QLatin1String("@:vehicle_id"));
    if (tag >= 0)
        text.remove(tag, 12);
    // Replaces every occurrence, and QuotedStr adds the quotes, so the stored query must not put
    // its own around the placeholder.
    text.replace(QLatin1String(":vehicle_id"), QuotedStr(ARegistrationNo));
    return text;
}

void TfrmVehicleDets::RunUserQuery(const QString& ACaption)
{
    QString caption = ACaption;
    // A menu entry's text may carry an ampersand that marks its shortcut key. The first one is
    // removed, so "Ser&vice" matches the stored name "Service".
    const qsizetype amp = caption.indexOf(u'&');
    if (amp >= 0)
        caption.remove(amp, 1);
    for (const auto& [name, text] : std::as_const(m_queries))
        if (name == caption) {
            TUIManagerRegistry::Require<IVehicleUserQueries>()->ExecuteAndShow(
                PrepareUserQuery(text, m_dm->GetRegistrationNo()));
            return;
        }
}
