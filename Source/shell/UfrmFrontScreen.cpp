/*
 * Runs the program's main window: it builds the menus, toolbar, panel and status bar, takes the
 * user through log-on, and turns a click into a running screen. Menu items and buttons lead to
 * named TqmSecurityAction objects; triggering one calls Perform, which checks the right and then
 * runs a handler held here or a registered entry point. Two states are kept apart: enabled follows
 * log-on, rights and handlers (MenusOn, MenusOff), visible follows mainly the settings
 * (ApplySettingsVisibility). Actions must be created before the menus and toolbar that look them
 * up by name. A timer fetches an advert for the panel.
 */
#include "UfrmFrontScreen.h"

#include "uAppIcon.h"
#include "uClientStartupTasks.h"
#include "uEntryPoints.h"
#include "uGenericThreadTimer.h"

#include "ClientCommon/UdmBaseDataClass.h"
#include "ClientCommon/UdmDBFuncs.h"
#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/UdmServerSettings.h"
#include "ClientCommon/uCustomUISettingsConfigGroup.h"
#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uQuorvelAppClientApplication.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uQuorvelHelpConfigGroup.h"
#include "ClientCommon/uSecureHTTP.h"
#include "ClientCommon/uSessionUser.h"
#include "ClientCommon/uWEX.h"
#include "ClientCommon/uWEXConfigGroup.h"
#include "Common/qmSecurityAction.h"
#include "Common/qmSecurityManager.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uFleetOnDemandEDIConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "Common/uRivalConfigGroup.h"
#include "Common/uSecretServiceHelper.h"
#include "Common/uVCLApplication.h"
#include "Common/uVISSettingsConfigGroup.h"
#include "Source/controls/qmMenuBar.h"
#include "Source/security/UfrmLogin.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QStyle>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// A QPointer turns null by itself when the window is destroyed, so FrontScreen does not hand out a
// dangling pointer.
QPointer<TfrmFrontScreen> g_frontScreen;

// The File and Help entries stay usable while nobody is logged on.
const QStringList LoggedOffActions = {QStringLiteral("acHelp_About"),         QStringLiteral("acHelp_QuorvelUpdates"),
                                      QStringLiteral("acHelp_QuorvelManual"), QStringLiteral("acHelp_QuorvelWebsite"),
                                      QStringLiteral("acFile_Logon"),         QStringLiteral("acFile_Exit")};
// These are keys of m_menus, not captions: File and not &File. MenusOff looks up the key of each
// menu here.
const QStringList LoggedOffMenus = {QStringLiteral("File"), QStringLiteral("Help")};

// The portal pages the front screen opens: action, target, login prompt.
struct TPortalPage
{
    // Must equal the name of an action made in CreateActions, because the handler is stored under
    // this name and Perform searches by the action's object name.
    const char* Action;
    const char* Target;
    const char* Prompt;
};
const TPortalPage PortalPages[] = {
    {"acDisplayAvailability", "DISPLAY_AVAILABILITY", "Display Availability"},
    {"acDisplayEmailLog", "DISPLAY_EMAIL_LOG", "Display Email Log"},
    {"acDisplayWEXSetup", "DISPLAY_SETUP", "Display WEX Setup"},
    {"acDisplayWEXRateCards", "DISPLAY_RATE_CARDS", "Display Rate Cards"},
    {"acTrackerViewFleet", "DISPLAY_TRACKER_FLEET_VIEW", "Display Tracker Fleet View"},
    {"acTrackerAlerts", "DISPLAY_TRACKER_ALERTS", "Display Tracker Alerts"},
    {"acTrackerSetup", "DISPLAY_TRACKER_SETUP_DEVICES", "Display Tracker Devices"},
    {"acTrackerSetupGeofences", "DISPLAY_TRACKER_SETUP_GEOFENCES", "Display Tracker Geofences"},
};

// A setting read for the window; a failing read keeps the default and is logged.
template <class T, class F>
T Setting(const char* AWhat, F ARead, T ADefault)
{
    // The reader gets the configuration manager and returns the value. Exception is the one type
    // caught here; others pass through to the caller. closeEvent uses the same path to write a
    // value, so a write that fails with Exception is logged and does not stop the closing.
    try {
        return ARead(QuorvelAppClientConfigManager());
    } catch (const Exception& e) {
        TQuorvelLogger::GetLogger()->Error(
            QStringLiteral("The setting %1 was not read: %2").arg(QLatin1String(AWhat), e.Message()));
        return ADefault;
    }
}

// The server's answer to a typed access code; a check that cannot be made lets nobody in.
bool SecretAccepted(const char* AWhat, const std::function<bool(TSecretServiceHelper&)>& ACheck)
{
    try {
        // Created inside the try, so a helper that cannot be set up counts as a refusal just as a
        // failed check does.
        TSecretServiceHelper service;
        return ACheck(service);
    } catch (const Exception& e) {
        TQuorvelLogger::GetLogger()->Error(
            QStringLiteral("The %1 was not checked: %2").arg(QLatin1String(AWhat), e.Message()));
        return false;
    }
}

// The address that tells whether the internet answers.
const QString InternetTestURL = QStringLiteral("https://www.example.com/");

bool InternetIsConnected()
{
    try {
        // A request that ends without an exception counts as connected; the body is read into a
        // buffer and dropped. The call holds up its caller until it ends, so it belongs in the
        // timer's callback rather than in an event of the window.
        TSecureHTTP http;
        http.SetTimeOut(5000);
        QBuffer body;
        body.open(QIODevice::WriteOnly);
        http.GetToStream(InternetTestURL, &body);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

// Null before the window has been constructed and after it is destroyed, so a caller has to test
// the result.
TfrmFrontScreen* FrontScreen()
{
    return g_frontScreen.data();
}

TfrmFrontScreen::TfrmFrontScreen(QWidget* AOwner) : TfrmQuorvelForm(AOwner)
{
    setObjectName(QStringLiteral("frmFrontScreen"));
    setWindowFlags(Qt::Window);
    setModal(false);
    // When QuorvelApplicationClass() gives nothing, the application object is not asked and a
    // fixed title is used.
    const QString title = QuorvelApplicationClass() ? QuorvelApplication()->GetTitle() : QStringLiteral("QuorVel V4");
    SetCaption(title);
    resize(1100, 720);
    g_frontScreen = this;

    // CreateActions fills the map that CreateMenus and CreateToolBar search by name, so it has to
    // come first. The menu bar, toolbar and panel must all exist before the layout below takes
    // them in.
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreatePanel();
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    lblVersionNo = new QLabel(StatusBar1);
    lblVersionNo->setObjectName(QStringLiteral("lblVersionNo"));
    lblSite = new QLabel(StatusBar1);
    lblSite->setObjectName(QStringLiteral("lblSite"));
    StatusBar1->addWidget(lblVersionNo);
    StatusBar1->addPermanentWidget(lblSite);
    lblVersionNo->setText(QStringLiteral("Version: ") + TQuorvelApplication::GetVersion());
    lblSite->setText(QStringLiteral("Logged Off     "));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(mnuMain);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1, 1);
    layout->addWidget(StatusBar1);

    // The window state of the last run.
    const int state = Setting<int>(
        "WindowState",
        [](TQuorvelAppClientConfigManager* AManager) {
            return AManager->CustomUISettingsConfigGroup()->GetWindowState();
        },
        0);
    // closeEvent stores 0 for normal, 1 for minimised and 2 for maximised. Just 2 is acted on, so
    // a window closed while minimised opens at 1100 by 720, as one with state 0 does.
    if (state == 2)
        setWindowState(Qt::WindowMaximized);
    // The window starts logged off: until LogonLoop succeeds, an action is enabled if it is in
    // LoggedOffActions and has a handler. This has to run after the menus and actions exist, since
    // it walks both.
    MenusOff();
    // Installed on the application and not on this window, so that eventFilter also sees key
    // presses meant for other windows and dialogs.
    qApp->installEventFilter(this);
    // A new server session that would not take the logged-on user again: logged off as by
    // File > Log Off, the reason shown before the login form.
    TSessionUser::BindingRefused() = [this](const QString& AReason) {
        MessageDlg(AReason, mtError, {mbOK});
        LogOff();
    };
}

TfrmFrontScreen::~TfrmFrontScreen()
{
    // The application and TSessionUser both hold a way back to this object, one as an event filter
    // and one as a lambda that captured this. Both are cut before the members are destroyed, or a
    // late event or refusal would call into a dead window.
    qApp->removeEventFilter(this);
    TSessionUser::BindingRefused() = nullptr;
    // The timer's callback uses members such as m_advertLock, so the timer is deleted here, ahead
    // of them.
    delete m_displayTimer;
    if (m_remoteSupport) {
        // A helper started by RemoteSupport does not outlive the window. The wait for its end is
        // limited to 3000 ms, so that a stuck process cannot hold up the exit for long.
        m_remoteSupport->kill();
        m_remoteSupport->waitForFinished(3000);
    }
}

// Records the action twice: m_actions finds it by name for Action(), and m_actionList lets MenusOn
// and MenusOff walk through them. A name must be used once, because a second action under it would
// take the first one's place in m_actions. The connected lambda captures the action, which tells
// Perform what was clicked.
TqmSecurityAction* TfrmFrontScreen::AddAction(const char* AName, const QString& ACaption, bool ACheckSecurity)
{
    auto* action = new TqmSecurityAction(this);
    const QString name = QString::fromLatin1(AName);
    action->setObjectName(name);
    action->setText(ACaption);
    action->SetCheckSecurity(ACheckSecurity);
    connect(action, &QAction::triggered, this, [this, action] { Perform(action); });
    m_actions.insert(name, action);
    m_actionList.append(action);
    return action;
}

// A new row in the tables below gives an action but nothing to run. It stays disabled until its
// name is also in m_ownHandlers or in the entry-point registry, because SetAccess asks HasHandler.
// The user sees it once CreateMenus or CreateToolBar has placed it.
void TfrmFrontScreen::CreateActions()
{
    struct TDef
    {
        const char* Name;
        const char* Caption;
    };
    // The rights check guards every action but logging on and off, leaving and help.
    const TDef unchecked[] = {
        {"acFile_Logon", "Logon"},
        {"acFile_LogOff", "LogOff"},
        {"acFile_Exit", "Exit"},
        {"acHelp_QuorvelManual", "Manual"},
        {"acHelp_QuorvelWebsite", "Website"},
        {"acHelp_Videos", "Video Tutorials"},
        {"actRemoteSupport", "Quorvel &Remote Support"},
        {"acHelp_About", "About"},
        {"acHelp_QuorvelUpdates", "Updates"},
    };
    for (const TDef& d : unchecked)
        AddAction(d.Name, QString::fromLatin1(d.Caption), false);
    const TDef checked[] = {
        {"acAllocationChart_ByVehicle", "By Vehicle"},
        {"acAllocationChart_ByGroup", "By Group"},
        {"acBrokeredBooking", "New Brokered Booking"},
        {"acDailyDiary", "Daily Diary"},
        {"acViewVORDailyDiary", "VOR Daily Diary"},
        {"acTasksDailyDiary", "    Tasks    "},
        {"acViewMobileDailyDiary", "Mobile Daily Diary"},
        {"acExtensions", "Show Extensions"},
        {"acBooking", "Bookings"},
        {"acNewBooking", "New Booking"},
        {"acClient", "Clients"},
        {"actViewSuppliers", "View Suppliers"},
        {"acVehicle", "Vehicles"},
        {"acSundryInvoicing_ListSundryInvoices", "List Sundry Invoices"},
        {"acSundryInvoicing_ListSundryCreditNotes", "List Sundry Credit Notes"},
        {"acSundryInvoicing_ListSundryPurchaseInvoices", "List Sundry Purchase Invoices"},
        {"acSundryInvoicing_ListSundryPurchaseCreditNotes", "List Sundry Purchase Credit Notes"},
        {"acSundryInvoicing_ListAllInvoices", "List All Invoices"},
        {"actViewInterimBills", "&List Interim Bills"},
        {"acDaySheets", "&Day Sheets"},
        {"acViewSalesEnquiries", "&Sales Enquiries"},
        {"acDisplayAvailability", "Display Availability"},
        {"actViewDueConsolidateInvoiceSchedules", "&Consolidated Invoicing"},
        {"acSundryInvoicing_CreateSundryInvoice", "Create Sundry Invoice"},
        {"acSundryInvoicing_CreateSundryCreditNote", "Sundry Credit Note"},
        {"acSundryInvoicing_CreateSundryPurchaseInvoice", "Sundry Purchase Invoice"},
        {"acSundryInvoicing_CreateSundryPurchaseCreditNote", "Sundry Purchase Credit Note"},
        {"acInv_TemplateInvoicing", "Template Invoicing Setup"},
        {"actBookingInterimBillingEnabler", "Booking Scheduled Invoices Enabler"},
        {"actViewBookingsDueToBeBilled", "Bookings Due To Be Billed"},
        {"actViewBookingsLastBilledUpTo", "Bookings Last Billed Up To"},
        {"actRunReportViewer", "Run Report Viewer"},
        {"acManagement_RunReports", "Run Reports"},
        {"acManagement_RunStandardReports", "Run Standard Reports"},
        {"acManagement_RunUtilizationReports", "Run Utilization Reports"},
        {"acWidget", "Dashboard"},
        {"acDisplayEmailLog", "Display Email Log"},
        {"acTools_CentralReservationsMonitor", "Central Reservations Monitor"},
        {"acTools_FixVehicleStatus", "Fix Vehicle Status..."},
        {"acTools_SearchForNote", "Search For Note"},
        {"acTools_RunQuery", "Custom Data Export"},
        {"acPostingApplication", "Post to Accounts"},
        {"actImportAccountData", "Import Account Data"},
        {"acTools_UpdateAllAccounts", "Update all Accounts"},
        {"acSetup", "System Setup"},
        {"acDisplayQuickStart", "Quick Setup"},
        {"acSetup_AccountType", "Account Type"},
        {"actAttributes", "&Attributes"},
        {"acSetup_ConvictionCodes", "Conviction Codes"},
        {"actTemplates", "Templates"},
        {"actGraceDayConfigurations", "&Grace Day Configurations"},
        {"acSetup_ManageSites", "Manage Sites"},
        {"acSetup_GroupAvailability", "QvlWeb Group Availability"},
        {"actSetup_RivalSetup", "Setup"},
        {"acSetup_ContractTypes", "Contract Types"},
        {"acSetup_RivalScorings", "Rival Scorings"},
        {"acFODEDISetup", "Fleet on Demand EDI Setup"},
        {"acTariffs", "Tariffs"},
        {"acTariffTemplates", "Tariff Templates"},
        {"acDisplayWEXSetup", "Display WEX Setup"},
        {"acDisplayWEXRateCards", "Display WEX Rate Cards"},
        {"acSetup_Security", "Security"},
        {"acKTN_Apply", "Apply For KTN Membership"},
        {"acKTN_CompanyDetails", "Company Details"},
        {"acKTN_GroupDetails", "Group Details"},
        {"acKTN_AcrissCodes", "Fleet Availablity"},
        {"acKTN_AutoSchemeSetup", "Auto Scheme Setup"},
        {"acKTN_Pending", "Pending"},
        {"acDisplayInspectionItems", "Display Inspection Items"},
        {"acGDPRConsent", "GDPR Data Management"},
        {"acRetentionPolicy", "GDPR Data Retention Settings"},
        {"acGDPRTagsBulkUpdate", "GDPR Marketing Tags Bulk Update"},
        {"acTagSetup", "GDPR Marketing"},
        {"acTrackerViewFleet", "View Fleet"},
        {"acTrackerAlerts", "View Alerts"},
        {"acTrackerSetup", "Setup Trackers"},
        {"acTrackerSetupGeofences", "Setup Geofences"},
        {"acDisplayQvlweb", "Display Qvlweb"},
        {"acNewAllocChart", "acNewAllocChart"},
        {"acFinalBookingsInvoices", "Final Booking Invoices"},
        {"acSetup_SiteDetails", "Site Details"},
        {"actSetup_CompanyDetails", "Company Details"},
        {"acSetup_VehicleGroups", "Vehicle Groups"},
        {"acVISRegister", "Register"},
        {"acDisplayDelivery", "Display Delivery"},
        {"acWhereAreMyDrivers", "Where are my drivers?"},
        {"acDepreciationCalculator", "Depreciation"},
        {"acLoanCalculator", "Loan"},
        {"acWorkshopAllocChart", "Workshop Alloc Chart"},
        {"acSubmittedAccidentReports", "Submitted Accident Details Report"},
        // Entries the program offers no screen for: present, never enabled.
        {"acViewBrastelInsurance", "View Brastel Insurance"},
        {"acGiveAuthorisation", "Give Authorisation"},
        {"acXSShield", "XS Shield"},
        {"acVISReportClaim", "Report Claim"},
        {"acInterCompanyHire", "Inter Company Hire"},
        {"acMessageBoard", "Message Board"},
        {"acQuorvelNetwork", "Quorvel Network"},
        {"acMobileManagement", "Mobile Management"},
        {"acViewActiveJobs", "View Active Jobs"},
        {"acDisplayActiveJobs", "Display Active Jobs"},
        {"acDisplayInspection", "Display Inspection"},
    };
    for (const TDef& d : checked)
        AddAction(d.Name, QString::fromLatin1(d.Caption));
    // The security setup is the item the administrators' grant names.
    Action(QStringLiteral("acSetup_Security"))->SetSecurityOverrideName(QStringLiteral("SecuritySetup"));
    // Every invoice list is granted with the one right to list invoices.
    for (const char* name : {"acSundryInvoicing_ListSundryCreditNotes", "acSundryInvoicing_ListSundryPurchaseInvoices",
                             "acSundryInvoicing_ListSundryPurchaseCreditNotes", "acSundryInvoicing_ListAllInvoices"})
        Action(QString::fromLatin1(name))
            ->SetSecurityOverrideName(QStringLiteral("acSundryInvoicingListSundryInvoices"));
    // The portal's pages stay out of sight until the settings read at log-on allow them.
    for (const char* name : {"acDisplayWEXRateCards", "acDisplayWEXSetup", "acDisplayAvailability", "acDisplayQvlweb"})
        Action(QString::fromLatin1(name))->setVisible(false);

    // Perform looks in this map before it looks in the registry. That lets
    // acTools_UpdateAllAccounts and acSetup_RivalScorings put a password question in front of the
    // registered entry point of the same name. A name in this map counts as having a handler,
    // whether or not the registry knows it.
    m_ownHandlers.insert(QStringLiteral("acFile_Logon"), [this] { LogonLoop(); });
    m_ownHandlers.insert(QStringLiteral("acFile_LogOff"), [this] { LogOff(); });
    m_ownHandlers.insert(QStringLiteral("acFile_Exit"), [this] { close(); });
    m_ownHandlers.insert(QStringLiteral("actRemoteSupport"), [this] { RemoteSupport(); });
    m_ownHandlers.insert(QStringLiteral("acTools_UpdateAllAccounts"), [this] { UpdateAllAccounts(); });
    m_ownHandlers.insert(QStringLiteral("acSetup_RivalScorings"), [this] { RivalScorings(); });
    m_ownHandlers.insert(QStringLiteral("acDisplayQvlweb"), [this] { DisplayQvlweb(); });
    m_ownHandlers.insert(QStringLiteral("acKTN_Pending"), [] {
        ShowMessage(QStringLiteral(
            "Your application to join is currently with KTN Admin - you should receive a reply shortly."));
    });
    for (const TPortalPage& page : PortalPages) {
        const QString target = QString::fromLatin1(page.Target);
        const QString prompt = QString::fromLatin1(page.Prompt);
        // The strings are captured by value, since the handler runs long after the loop variables
        // are gone.
        m_ownHandlers.insert(QString::fromLatin1(page.Action), [target, prompt] {
            TDisplayWEXUI::GetInstance()->DisplayPage(target, prompt, QString(), {}, {});
        });
    }
}

void TfrmFrontScreen::CreateMenus()
{
    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    // The name is the key for later look-ups and the caption is what the user reads. For Interim
    // Billing the key keeps its space, while the object name becomes mnuInterimBilling.
    auto top = [this](const char* AName, const QString& ACaption) {
        QMenu* menu = mnuMain->addMenu(ACaption);
        menu->setObjectName(QStringLiteral("mnu") + QString::fromLatin1(AName).remove(u' '));
        m_menus.insert(QString::fromLatin1(AName), menu);
        return menu;
    };
    // Submenus share one map with the top-level menus, so keys must differ even where captions are
    // equal: the Invoices submenu of View is stored as View Invoices, and the second Mobile menu
    // as Mobile 2. A repeated key would replace the earlier menu, and MenusOn and MenusOff would
    // then pass it over.
    auto sub = [this](QMenu* AParent, const char* AName, const QString& ACaption) {
        QMenu* menu = AParent->addMenu(ACaption);
        menu->setObjectName(QStringLiteral("mnu") + QString::fromLatin1(AName).remove(u' '));
        m_menus.insert(QString::fromLatin1(AName), menu);
        return menu;
    };
    // With no caption the action itself goes into the menu and its state shows there directly.
    // With a caption a second QAction is made, which has to be kept in step with the first.
    auto add = [this](QMenu* AMenu, const char* AAction, const QString& ACaption = QString()) {
        TqmSecurityAction* action = Action(QString::fromLatin1(AAction));
        if (ACaption.isEmpty()) {
            AMenu->addAction(action);
            return;
        }
        // A menu item whose caption differs from its action's.
        QAction* item = AMenu->addAction(ACaption);
        item->setObjectName(QStringLiteral("itm") + QString::fromLatin1(AAction));
        // A click is passed on to the real action, so it still goes through Perform and its rights
        // check, and a disabled action ignores it.
        connect(item, &QAction::triggered, action, &QAction::trigger);
        // The changed signal tells of later changes alone, so follow is also called once at the
        // end to take over the present state. The item is the context of that connection, which
        // therefore ends with the item.
        auto follow = [item, action] {
            item->setEnabled(action->isEnabled());
            item->setVisible(action->isVisible());
        };
        connect(action, &QAction::changed, item, follow);
        follow();
    };

    QMenu* file = top("File", QStringLiteral("&File"));
    add(file, "acFile_Logon");
    add(file, "acFile_LogOff");
    file->addSeparator();
    add(file, "acFile_Exit");

    QMenu* view = top("View", QStringLiteral("&View"));
    QMenu* chart = sub(view, "Allocation Chart", QStringLiteral("Allocation Chart"));
    add(chart, "acAllocationChart_ByVehicle");
    add(chart, "acAllocationChart_ByGroup");
    add(chart, "acWorkshopAllocChart");
    add(view, "acBrokeredBooking");
    add(view, "acDailyDiary");
    add(view, "acExtensions");
    view->addSeparator();
    add(view, "acBooking");
    add(view, "acClient");
    add(view, "actViewSuppliers");
    add(view, "acVehicle");
    QMenu* viewInvoices = sub(view, "View Invoices", QStringLiteral("Invoices"));
    add(viewInvoices, "acSundryInvoicing_ListSundryInvoices");
    add(viewInvoices, "acSundryInvoicing_ListSundryCreditNotes");
    add(viewInvoices, "acSundryInvoicing_ListSundryPurchaseInvoices");
    add(viewInvoices, "acSundryInvoicing_ListSundryPurchaseCreditNotes");
    viewInvoices->addSeparator();
    add(viewInvoices, "acSundryInvoicing_ListAllInvoices");
    QMenu* viewInterim = sub(view, "View Interim Billing", QStringLiteral("Interim Billing"));
    add(viewInterim, "actViewInterimBills");
    QMenu* viewManagement = sub(view, "View Management", QStringLiteral("Management"));
    add(viewManagement, "acDaySheets");
    add(view, "acViewSalesEnquiries");
    QMenu* viewSetup = sub(view, "View Setup", QStringLiteral("Setup"));
    add(viewSetup, "acDisplayAvailability");

    QMenu* invoices = top("Invoices", QStringLiteral("&Invoices"));
    add(invoices, "actViewDueConsolidateInvoiceSchedules");
    invoices->addSeparator();
    add(invoices, "acSundryInvoicing_CreateSundryInvoice");
    add(invoices, "acSundryInvoicing_CreateSundryCreditNote");
    add(invoices, "acSundryInvoicing_CreateSundryPurchaseInvoice");
    add(invoices, "acSundryInvoicing_CreateSundryPurchaseCreditNote");
    invoices->addSeparator();
    add(invoices, "acInv_TemplateInvoicing");

    QMenu* interim = top("Interim Billing", QStringLiteral("Interim &Billing"));
    add(interim, "actBookingInterimBillingEnabler");
    add(interim, "actViewBookingsDueToBeBilled");
    add(interim, "actViewBookingsLastBilledUpTo");

    QMenu* management = top("Management", QStringLiteral("&Management"));
    QMenu* reports = sub(management, "Reports", QStringLiteral("Reports"));
    add(reports, "actRunReportViewer");
    add(reports, "acManagement_RunReports");
    add(reports, "acManagement_RunStandardReports");
    add(reports, "acManagement_RunUtilizationReports");
    add(management, "acWidget", QStringLiteral("Quorvel Dashboard"));
    add(management, "acDisplayEmailLog");

    QMenu* tools = top("Tools", QStringLiteral("&Tools"));
    add(tools, "acTools_CentralReservationsMonitor");
    add(tools, "acTools_FixVehicleStatus");
    add(tools, "acTools_SearchForNote");
    add(tools, "acTools_RunQuery");
    add(tools, "acSubmittedAccidentReports");
    QMenu* calculators = sub(tools, "Calculators", QStringLiteral("Calculators"));
    add(calculators, "acDepreciationCalculator");
    add(calculators, "acLoanCalculator");
    tools->addSeparator();
    add(tools, "acPostingApplication");
    add(tools, "actImportAccountData", QStringLiteral("Import Account Balances"));
    add(tools, "acTools_UpdateAllAccounts");
    tools->addSeparator();
    QMenu* setup = sub(tools, "Setup", QStringLiteral("Setup"));
    add(setup, "acSetup");
    add(setup, "acDisplayQuickStart");
    add(setup, "acTariffs");
    add(setup, "acTariffTemplates");
    add(setup, "acDisplayWEXSetup");
    add(setup, "acDisplayWEXRateCards");
    QMenu* advanced = sub(tools, "Advanced Setup", QStringLiteral("Advanced Setup"));
    add(advanced, "acSetup_AccountType");
    add(advanced, "actAttributes");
    add(advanced, "acSetup_ConvictionCodes");
    add(advanced, "actTemplates", QStringLiteral("Email Templates"));
    add(advanced, "actGraceDayConfigurations");
    add(advanced, "acSetup_ManageSites");
    add(advanced, "acSetup_GroupAvailability");
    add(advanced, "acSetup_ContractTypes");
    add(advanced, "acSetup_VehicleGroups");
    QMenu* rival = sub(advanced, "Rival", QStringLiteral("Rival"));
    add(rival, "actSetup_RivalSetup");
    add(rival, "acSetup_RivalScorings");
    add(advanced, "acFODEDISetup");
    QMenu* security = sub(tools, "Security", QStringLiteral("Security"));
    add(security, "acSetup_Security", QStringLiteral("Show Security"));
    QMenu* mobile = sub(tools, "Mobile", QStringLiteral("Mobile"));
    add(mobile, "acViewMobileDailyDiary");
    add(mobile, "acDisplayInspectionItems");
    add(mobile, "acMobileManagement");
    add(mobile, "acViewActiveJobs");
    add(mobile, "acDisplayActiveJobs");
    add(mobile, "acDisplayInspection");
    add(mobile, "acWhereAreMyDrivers");
    QMenu* mobile2 = sub(tools, "Mobile 2", QStringLiteral("Mobile"));
    add(mobile2, "acDisplayDelivery");
    // Hidden through its own menu action. HasVisibleEntry skips a submenu that is already hidden
    // without noting it, so HideEmptySubmenus does not bring this one back.
    mobile2->menuAction()->setVisible(false);
    QMenu* gdpr = sub(tools, "GDPR", QStringLiteral("GDPR"));
    add(gdpr, "acGDPRConsent");
    add(gdpr, "acRetentionPolicy");
    add(gdpr, "acGDPRTagsBulkUpdate");
    add(gdpr, "acTagSetup");
    QMenu* vis = sub(tools, "VIS", QStringLiteral("VIS"));
    add(vis, "acVISRegister");
    add(vis, "acVISReportClaim");
    add(tools, "acViewBrastelInsurance");
    add(tools, "acGiveAuthorisation");
    add(tools, "acXSShield");
    add(tools, "acInterCompanyHire");
    add(tools, "acMessageBoard");
    QMenu* ktn = sub(tools, "Broker Network", QStringLiteral("KTN"));
    add(ktn, "acKTN_Apply");
    add(ktn, "acKTN_CompanyDetails");
    add(ktn, "acKTN_GroupDetails");
    add(ktn, "acKTN_AcrissCodes");
    add(ktn, "acKTN_AutoSchemeSetup");
    ktn->menuAction()->setVisible(false);
    QMenu* network = sub(tools, "Quorvel Network", QStringLiteral("Quorvel Network"));
    network->menuAction()->setObjectName(QStringLiteral("itmQuorvelNetwork"));
    add(network, "acQuorvelNetwork");
    network->menuAction()->setVisible(false);

    QMenu* tracker = top("Tracker", QStringLiteral("T&racker"));
    add(tracker, "acTrackerViewFleet");
    add(tracker, "acTrackerAlerts");
    add(tracker, "acTrackerSetup");
    add(tracker, "acTrackerSetupGeofences");

    QMenu* help = top("Help", QStringLiteral("&Help"));
    add(help, "acHelp_QuorvelManual");
    add(help, "acHelp_QuorvelWebsite");
    add(help, "acHelp_Videos");
    add(help, "actRemoteSupport");
    help->addSeparator();
    add(help, "acHelp_About");

    // Hidden as designed. "Run Standard Reports" stays in its menu: a hidden action cannot run.
    for (const char* name :
         {"acViewSalesEnquiries", "acKTN_AutoSchemeSetup", "acNewAllocChart", "acFinalBookingsInvoices"})
        Action(QString::fromLatin1(name))->setVisible(false);
    qmMenuBar1 = new TqmMenuBar(this);
    qmMenuBar1->setObjectName(QStringLiteral("qmMenuBar1"));
    qmMenuBar1->setVisible(false);
}

void TfrmFrontScreen::CreateToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(28, 28));
    QStyle* style = this->style();
    // Puts an action on the toolbar. The icon and the hint are set on the shared action, so they
    // also apply where the same action sits in a menu. An icon that is already there is kept.
    auto button = [&](const char* AName, QStyle::StandardPixmap AIcon, const QString& AHint = QString(),
                      const QString& ACaption = QString()) {
        TqmSecurityAction* action = Action(QString::fromLatin1(AName));
        if (action->icon().isNull())
            action->setIcon(style->standardIcon(AIcon));
        if (!AHint.isEmpty())
            action->setToolTip(AHint);
        if (ACaption.isEmpty()) {
            ToolBar1->addAction(action);
            return;
        }
        // A button whose caption differs from its action's.
        QAction* item = ToolBar1->addAction(action->icon(), ACaption);
        item->setObjectName(QStringLiteral("tb") + QString::fromLatin1(AName));
        connect(item, &QAction::triggered, action, &QAction::trigger);
        // This button is an action of its own, so it copies enabled and visible from the real one.
        // Without that, the Mobile button would stay in view when ApplySettingsVisibility hides
        // acViewMobileDailyDiary.
        auto follow = [item, action] {
            item->setEnabled(action->isEnabled());
            item->setVisible(action->isVisible());
        };
        connect(action, &QAction::changed, item, follow);
        follow();
    };
    button("acAllocationChart_ByVehicle", QStyle::SP_FileDialogListView);
    button("acAllocationChart_ByGroup", QStyle::SP_FileDialogDetailedView);
    button("acNewBooking", QStyle::SP_FileDialogNewFolder);
    ToolBar1->addSeparator();
    button("acDailyDiary", QStyle::SP_MessageBoxInformation);
    button("acViewVORDailyDiary", QStyle::SP_MessageBoxWarning, QStringLiteral("View VOR Daily Diary"));
    button("acViewMobileDailyDiary", QStyle::SP_ArrowRight, QString(), QStringLiteral("    Mobile    "));
    button("acTasksDailyDiary", QStyle::SP_DialogApplyButton, QStringLiteral("View Tasks Daily Diary"));
    ToolBar1->addSeparator();
    button("acBooking", QStyle::SP_FileDialogContentsView);
    button("acVehicle", QStyle::SP_DirOpenIcon);
    button("acClient", QStyle::SP_DirHomeIcon);
    button("acWidget", QStyle::SP_FileDialogInfoView, QStringLiteral("View Dashboard"));
    // acWidget was added without a caption of its own, so the action itself is on the toolbar and
    // widgetForAction can find its button. For an action that is not on the toolbar the result
    // would be null.
    if (QWidget* w = ToolBar1->widgetForAction(Action(QStringLiteral("acWidget"))))
        w->setObjectName(QStringLiteral("tbDashboard"));
    ToolBar1->addSeparator();
    button("acQuorvelNetwork", QStyle::SP_DriveNetIcon);
    // Hidden on the action itself, which takes it off the toolbar and out of the Quorvel Network
    // menu together.
    Action(QStringLiteral("acQuorvelNetwork"))->setVisible(false);
    button("acDisplayQvlweb", QStyle::SP_BrowserReload, QStringLiteral("See a Preview of your Qvlweb website"));
}

void TfrmFrontScreen::CreatePanel()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(palette);
    imgBrandingLogo = new QLabel(Panel1);
    imgBrandingLogo->setObjectName(QStringLiteral("imgBrandingLogo"));
    imgBrandingLogo->setAlignment(Qt::AlignCenter);
    imgBrandingLogo->setPixmap(BrandingLogo(QSize(520, 300)));
    WebBrowser1 = new QTextBrowser(Panel1);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // Keeps the browser from following links inside the panel, while anchorClicked is still
    // emitted. The handler below passes on http and https, so a link with another scheme, such as
    // file:, does nothing.
    WebBrowser1->setOpenLinks(false);
    // Sets both the minimum and the maximum height, so ShowAdvert has to lift both before a page
    // can fill the panel.
    WebBrowser1->setFixedHeight(64);
    WebBrowser1->setFrameShape(QFrame::NoFrame);
    // Links of the advert open outside the program.
    connect(WebBrowser1, &QTextBrowser::anchorClicked, this, [](const QUrl& AUrl) {
        if (AUrl.scheme() == QLatin1String("http") || AUrl.scheme() == QLatin1String("https"))
            TDisplayWEXUI::OpenInBrowser(AUrl.toString());
    });
    auto* layout = new QVBoxLayout(Panel1);
    layout->addWidget(imgBrandingLogo, 1);
    layout->addWidget(WebBrowser1);
}

QString TfrmFrontScreen::SiteText() const
{
    return lblSite->text();
}

QString TfrmFrontScreen::VersionText() const
{
    return lblVersionNo->text();
}

// The registry is asked at the moment of the call. An entry registered after MenusOn therefore
// stays disabled until MenusOn runs again, which LogonLoop sees to after its hooks.
bool TfrmFrontScreen::HasHandler(const QString& AName) const
{
    return m_ownHandlers.contains(AName) || TEntryPointRegistry::Instance().IsRegistered(AName);
}

// An action whose check is switched off is granted outright. For the rest the right is named form,
// dot, item: the item acBooking on this window asks for frmFrontScreen.acBooking. The object name
// set in the constructor is thus part of the right's name and cannot be changed without changing
// the grants. With no security object the answer is no.
bool TfrmFrontScreen::IsGranted(TqmSecurityAction* AAction) const
{
    if (!AAction->CheckSecurity())
        return true;
    TdmSecurity* security = GetSecurity();
    return security && security->IsGranted(objectName() + u'.' + AAction->GetItemName());
}

// Permission alone is not enough: an action that is granted but has nothing to run stays disabled,
// so the user is not offered a dead entry.
void TfrmFrontScreen::SetAccess(TqmSecurityAction* AAction, bool AEnabled)
{
    AAction->setEnabled(AEnabled && HasHandler(AAction->objectName()));
}

void TfrmFrontScreen::Perform(TqmSecurityAction* AAction)
{
    const QString name = AAction->objectName();
    try {
        // The right is asked for again at the moment of the click, because the action may have
        // been enabled under an earlier answer. After a refusal this method returns without a
        // message of its own.
        if (AAction->CheckSecurity() && !SecurityManager()->HasAccess(AAction))
            return;
        // Run does its work inside the condition. If it returns false, the user is told that the
        // entry is not available; if it returns true, control falls to the last branch, where the
        // two KTN screens hide the Broker Network menu after they have run.
        if (const auto own = m_ownHandlers.constFind(name); own != m_ownHandlers.constEnd())
            own.value()();
        else if (!TEntryPointRegistry::Instance().Run(name, this))
            MessageDlg(QStringLiteral("%1 is not available in this version.")
                           .arg(StripAccelerators(AAction->text()).trimmed()),
                       mtInformation, {mbOK});
        else if (name == QLatin1String("acKTN_Apply") || name == QLatin1String("acKTN_CompanyDetails"))
            Menu(QStringLiteral("Broker Network"))->menuAction()->setVisible(false);
    } catch (const std::exception& e) {
        // An exception from a handler must not travel on through Qt's signal delivery, so it ends
        // here as a log entry and a message box.
        ReportFailure(StripAccelerators(AAction->text()).trimmed(), QString::fromUtf8(e.what()));
    }
}

// Logs before it shows the box, so the entry exists even while the user leaves the box open. AWhat
// goes to the log alone; the user reads just the message.
void TfrmFrontScreen::ReportFailure(const QString& AWhat, const QString& AMessage)
{
    TQuorvelLogger::GetLogger()->Error(AWhat + QStringLiteral(": ") + AMessage);
    MessageDlg(AMessage, mtError, {mbOK});
}

void TfrmFrontScreen::MenusOn()
{
    for (QMenu* menu : m_menus)
        menu->setEnabled(true);
    // Rights and handlers are read afresh for each action, so calling this again while logged on
    // picks up what has changed since.
    for (TqmSecurityAction* action : m_actionList)
        SetAccess(action, IsGranted(action));
    // Must follow the loop: acFile_Logon needs no right and has a handler, so the loop has just
    // enabled it.
    Action(QStringLiteral("acFile_Logon"))->setEnabled(false);
    m_loggedOn = true;
}

void TfrmFrontScreen::MenusOff()
{
    // Iterating the map yields the menus without their names, so key() searches back for each
    // name. File and Help stay enabled and the other menus are disabled.
    for (QMenu* menu : m_menus)
        menu->setEnabled(LoggedOffMenus.contains(m_menus.key(menu)));
    // Rights play no part here; the fixed list decides. acFile_LogOff is not on it and is
    // therefore disabled along with the screens.
    for (TqmSecurityAction* action : m_actionList)
        SetAccess(action, LoggedOffActions.contains(action->objectName()));
    m_loggedOn = false;
}

void TfrmFrontScreen::showEvent(QShowEvent* AEvent)
{
    TfrmQuorvelForm::showEvent(AEvent);
    // Qt sends a show event again when a hidden window is shown once more, but start-up must run a
    // single time.
    if (m_shown)
        return;
    m_shown = true;
    // Once the window is on screen, so that the login form shows above it.
    QTimer::singleShot(0, this, &TfrmFrontScreen::FormShow);
}

void TfrmFrontScreen::FormShow()
{
    // Set here as well, so that LogonLoop applies the settings even if this method is reached
    // without a show event.
    m_shown = true;
    try {
        // In a block of its own, so that a failed version check is reported and log-on still
        // follows.
        TQuorvelApplication::CheckVersion();
    } catch (const std::exception& e) {
        ReportFailure(QStringLiteral("Version check"), QString::fromUtf8(e.what()));
    }
    try {
        // The lookup tables come before log-on because LogonLoop takes the site's name from
        // GlobalCC. If they cannot be loaded, the exception skips LogonLoop too; the window then
        // stays logged off, with File > Logon still enabled by the constructor's MenusOff.
        if (!GlobalCC())
            throw Exception(QStringLiteral("The lookup tables are not available"));
        GlobalCC()->LoadLookupTables();
        if (Setting<bool>(
                "DISPLAY_QUICK_START_ON_STARTUP",
                [](TQuorvelAppClientConfigManager* AManager) {
                    return AManager->GeneralClientConfigGroup()->GetDisplayQuickStartOnStartup();
                },
                false))
            TEntryPointRegistry::Instance().Run(QStringLiteral("acDisplayQuickStart"), this);
        LogonLoop();
    } catch (const std::exception& e) {
        // The window stays with its menus as the logon loop left them; the user learns why.
        ReportFailure(QStringLiteral("Start-up"), QString::fromUtf8(e.what()));
    }
    lblVersionNo->setText(QStringLiteral("Version: ") + TQuorvelApplication::GetVersion());
    RegisterHotKey(PrintHotKeyId, QKeySequence(Qt::ALT | Qt::Key_F9));
    // After a successful log-on LogonLoop has done this already. This call covers a user who
    // cancelled the log-on and a start-up that failed before it.
    ApplySettingsVisibility();
    try {
        // A failure to start the tasks is reported and the window carries on without them.
        TClientStartupTasks::Start();
    } catch (const std::exception& e) {
        ReportFailure(QStringLiteral("The event engine did not start"), QString::fromUtf8(e.what()));
    }
    TQuorvelLogger::GetLogger()->Info(QStringLiteral("Quorvel Client ready for action"));
    // Guards against a second timer if this method runs again; the destructor deletes the one made
    // here.
    if (!m_displayTimer) {
        m_displayTimer = new TGenericThreadTimer([this] { OnDisplayTimer(); }, DisplayTimerIntervalMs);
        m_displayTimer->start();
    }
}

// A hook shared by the whole program and returned by reference, so that other code can assign the
// test. It is empty until then, and ApplySettingsVisibility takes an empty hook to mean that the
// site has no mobile application.
std::function<bool()>& TfrmFrontScreen::MobileSiteTest()
{
    static std::function<bool()> test;
    return test;
}

// Sets visibility alone and leaves enabling to MenusOn and MenusOff. The defaults for the optional
// features are the ones that hide them, so a setting that cannot be read leaves its entries out of
// sight. It may run many times in a session, so entries that depend on a setting are written both
// ways, shown as well as hidden.
void TfrmFrontScreen::ApplySettingsVisibility()
{
    const bool rival = Setting<bool>(
        "RIVAL_ENABLED",
        [](TQuorvelAppClientConfigManager* AManager) { return AManager->RivalConfigGroup()->GetRivalEnabled(); },
        false);
    Action(QStringLiteral("actSetup_RivalSetup"))->setVisible(rival);
    Action(QStringLiteral("acSetup_RivalScorings"))->setVisible(rival);
    Menu(QStringLiteral("Rival"))->menuAction()->setVisible(rival);
    Action(QStringLiteral("acBrokeredBooking"))->setVisible(true);
    Menu(QStringLiteral("Broker Network"))->menuAction()->setVisible(false);
    Action(QStringLiteral("acFODEDISetup"))
        ->setVisible(Setting<bool>(
            "FOD_EDI_ENABLED",
            [](TQuorvelAppClientConfigManager* AManager) {
                return AManager->FleetOnDemandEDIConfigGroup()->GetFODEDIEnabled();
            },
            false));
    QMenu* vis = Menu(QStringLiteral("VIS"));
    vis->menuAction()->setVisible(true);
    // The menu carries the configured product name, while its key in m_menus remains VIS, so
    // look-ups are not affected.
    vis->setTitle(Setting<QString>(
        "VIS_PRODUCT_NAME",
        [](TQuorvelAppClientConfigManager* AManager) {
            return AManager->VISSettingsConfigGroup()->GetVISProductName();
        },
        QStringLiteral("VIS")));
    Action(QStringLiteral("acVISRegister"))
        ->setText(Setting<bool>(
                      "VIS_REGISTERED",
                      [](TQuorvelAppClientConfigManager* AManager) {
                          return AManager->VISSettingsConfigGroup()->GetVISRegistered();
                      },
                      false)
                      ? QStringLiteral("Update")
                      : QStringLiteral("Register"));
    Menu(QStringLiteral("Quorvel Network"))->menuAction()->setVisible(false);
    // This setting says hide rather than show, so its default is true: if it cannot be read, the
    // entries in the loop below stay hidden. The other pages in PortalPages, such as the email log
    // and the tracker, do not depend on it.
    const bool hideWEX = Setting<bool>(
        "WEX_HIDE_FUNCTIONALITY",
        [](TQuorvelAppClientConfigManager* AManager) { return AManager->WEXConfigGroup()->GetWEXHideFunctionality(); },
        true);
    for (const char* name : {"acDisplayWEXRateCards", "acDisplayWEXSetup", "acDisplayAvailability", "acDisplayQvlweb"})
        Action(QString::fromLatin1(name))->setVisible(!hideWEX);
    // Only a signed-in site that uses the mobile application has a mobile daily diary.
    bool mobileSite = false;
    if (const auto& test = MobileSiteTest()) {
        try {
            mobileSite = test();
        } catch (const std::exception& e) {
            // Not logged on, or the list could not be read: no mobile entry.
            TQuorvelLogger::GetLogger()->Error(QStringLiteral("The mobile sites could not be read: ")
                                               + QString::fromUtf8(e.what()));
        }
    }
    Action(QStringLiteral("acViewMobileDailyDiary"))->setVisible(mobileSite);
    // Comes last, because it judges the submenus by the visibility that has just been set.
    HideEmptySubmenus();
}

// Tells whether a menu has something to show, and on the way hides nested submenus that have
// nothing. View Setup, for example, holds just acDisplayAvailability: when that is hidden, this
// returns false for the submenu, and its entry in View is hidden and noted in m_hiddenAsEmpty.
// Separators do not count as entries.
bool TfrmFrontScreen::HasVisibleEntry(QMenu* AMenu)
{
    // The loop goes on after a visible entry is found, because later submenus still have to be
    // examined and hidden if empty.
    bool any = false;
    for (QAction* entry : AMenu->actions()) {
        if (QMenu* sub = entry->menu()) {
            // A submenu hidden by other code neither counts as an entry nor goes into
            // m_hiddenAsEmpty, so the next round will not show it by mistake.
            if (!entry->isVisible())
                continue;
            if (HasVisibleEntry(sub)) {
                any = true;
            } else {
                entry->setVisible(false);
                m_hiddenAsEmpty.append(entry);
            }
        } else if (!entry->isSeparator() && entry->isVisible()) {
            any = true;
        }
    }
    return any;
}

void TfrmFrontScreen::HideEmptySubmenus()
{
    // A submenu whose every entry is hidden is hidden with them, so it never opens empty; the
    // settings of a later log-on may bring its entries back.
    for (const QPointer<QAction>& entry : std::as_const(m_hiddenAsEmpty))
        if (entry)
            entry->setVisible(true);
    // The submenus of the last round are visible again at this point. Had they stayed hidden,
    // HasVisibleEntry would skip them and they could not return when their entries do.
    m_hiddenAsEmpty.clear();
    // The results for the top-level menus are not used: their submenus may be hidden, but a
    // top-level menu stays on the bar even when nothing in it is visible.
    for (QAction* top : mnuMain->actions())
        if (QMenu* menu = top->menu())
            HasVisibleEntry(menu);
}

void TfrmFrontScreen::LogonLoop()
{
    // Starting with mrRetry gets the first login form shown. Each further mrRetry builds a new
    // form, so nothing typed into the previous one is carried over by the form itself.
    TModalResult result = mrRetry;
    while (result == mrRetry) {
        TfrmLogin login(this);
        // If ShowModal throws, the guard disables the menus on the way out, as the code after the
        // loop is then not reached. After a normal return it is dismissed and the result decides.
        auto menusOff = qScopeGuard([this] { MenusOff(); });
        result = login.ShowModal();
        menusOff.dismiss();
    }
    if (result == mrOk) {
        QString site;
        if (TdmDBFuncs* connection = TdmBaseDataClass::ProgramConnection())
            connection->GetThisSiteID(site);
        // The lookup data is the fallback for the site when there is no program connection or it
        // gave no site.
        if (site.isEmpty() && GlobalCC())
            site = GlobalCC()->GetThisSiteID();
        SetCurrentSiteID(site);
        // Enables the entries before the hooks run, so a failing hook still leaves a usable
        // window.
        MenusOn();
        // The settings of the session just opened decide which entries show.
        if (m_shown)
            ApplySettingsVisibility();
        // A known name is shown with its id: North and 01 give "Site: North (01)". Without a name
        // the id stands alone, as in "Site: 01".
        const QString name = GlobalCC() ? GlobalCC()->GetSiteName(site) : QString();
        lblSite->setText(QStringLiteral("Site: ") + (name.isEmpty() ? site : name + QStringLiteral(" (") + site + u')')
                         + QStringLiteral("     "));
        TQuorvelLogger::GetLogger()->Info(QStringLiteral("Logged on at site ") + site);
        // A failing hook is reported but does not undo the log-on; the user stays logged on.
        try {
            TAfterLogOnHooks::Instance().Run(site);
        } catch (const std::exception& e) {
            ReportFailure(QStringLiteral("Log on"), QString::fromUtf8(e.what()));
        }
        // The hooks may register entries that the session's settings allow.
        MenusOn();
        return;
    }
    // Reached with any result but mrOk and mrRetry, such as a cancelled form.
    MenusOff();
    lblSite->setText(QStringLiteral("Logged Off     "));
}

void TfrmFrontScreen::LogOff()
{
    // The menus go off first, so that no screen can be started from them while the session is
    // being ended.
    MenusOff();
    if (TdmSecurity* security = GetSecurity())
        security->ForgetPortalUser();
    // Without GlobalCC there is no client to hand over, and LogOff gets null.
    TSessionUser::LogOff(GlobalCC() ? GlobalCC()->kbmmwPlClient() : nullptr);
    lblSite->setText(QStringLiteral("Logged Off     "));
    // Logging off leads straight back to the login form, so this method returns once the user has
    // logged on again or given up.
    LogonLoop();
}

void TfrmFrontScreen::closeEvent(QCloseEvent* AEvent)
{
    // Minimised is tested first, because a window minimised from full size has both states in Qt;
    // it is stored as 1.
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    // A write sent through Setting, so that a failure is logged and the window still closes. The
    // value returned has no meaning and is not used.
    Setting<bool>(
        "WindowState",
        [state](TQuorvelAppClientConfigManager* AManager) {
            AManager->CustomUISettingsConfigGroup()->SetWindowState(state);
            return true;
        },
        false);
    // Marks the connection as shutting down before the timer and the start-up tasks are stopped,
    // so that this is known while they end.
    if (TdmDBFuncs* connection = TdmBaseDataClass::ProgramConnection())
        connection->SetShuttingDown(true);
    if (m_displayTimer)
        m_displayTimer->Stop();
    try {
        TClientStartupTasks::Stop();
    } catch (const std::exception& e) {
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("The event engine did not stop: ")
                                           + QString::fromUtf8(e.what()));
    }
    // The base class may accept or ignore the event, so acceptance is tested only after this call.
    TfrmQuorvelForm::closeEvent(AEvent);
    // Closing the main window ends the message loop.
    if (AEvent->isAccepted() && Application().MainForm() == this)
        QCoreApplication::quit();
}

void TfrmFrontScreen::keyPressEvent(QKeyEvent* AEvent)
{
    // Plain Escape closes a Qt dialog, and this main window is built on one. The key is taken here
    // so that a stray press does not close the program; with a modifier it goes on to the base
    // class.
    if (AEvent->key() == Qt::Key_Escape && AEvent->modifiers() == Qt::NoModifier) {
        AEvent->accept();
        return;
    }
    TfrmQuorvelForm::keyPressEvent(AEvent);
}

void TfrmFrontScreen::changeEvent(QEvent* AEvent)
{
    TfrmQuorvelForm::changeEvent(AEvent);
    // A mouse button held down at this moment is taken as activation by a click; switching by
    // keyboard arrives with no button down. Activated treats the two differently.
    if (AEvent->type() == QEvent::ActivationChange)
        Activated(isActiveWindow(), QGuiApplication::mouseButtons() != Qt::NoButton);
}

void TfrmFrontScreen::Activated(bool AActive, bool AByMouse)
{
    TdmServerSettings* settings = TdmServerSettings::Instance();
    // Leaving the window pauses the settings polling and does nothing else; coming back resumes it
    // at the end of this method. Without a settings object both steps are skipped, but the
    // security steps in between still run.
    if (!AActive) {
        if (settings)
            settings->PauseSettingsPolling();
        return;
    }
    // A click shortens no re-entered authority; every activation keeps the settings poll going.
    if (!AByMouse)
        if (TdmSecurity* security = GetSecurity())
            security->ApplyFormTimeout(objectName());
    // The flag is cleared before LogOff, because LogOff opens the login form and its closing
    // activates this window again. With the flag still set, that nested call would log off a
    // second time.
    if (m_logOnAgain) {
        m_logOnAgain = false;
        LogOff();
    }
    if (settings)
        settings->ResumeSettingsPolling();
}

bool TfrmFrontScreen::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The filter sits on the application, so F1 calls the remote-support helper from other windows
    // of the program too. Returning true swallows the key, so the focused control does not get it.
    if (AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        // Break can arrive as Key_Cancel or as Pause together with Ctrl, so both forms are tested.
        const bool cancel = key->key() == Qt::Key_Pause && (key->modifiers() & Qt::ControlModifier);
        if (key->key() == Qt::Key_F1 || key->key() == Qt::Key_Cancel || cancel) {
            RemoteSupport();
            return true;
        }
    }
    // A click on the panel acts like By Group. It goes through trigger(), so Perform checks the
    // right as for a menu click; if the action is disabled, the click is taken and nothing opens.
    if (AWatched == Panel1 && AEvent->type() == QEvent::MouseButtonRelease && m_loggedOn) {
        if (QAction* byGroup = Action(QStringLiteral("acAllocationChart_ByGroup")); byGroup->isEnabled())
            byGroup->trigger();
        return true;
    }
    return TfrmQuorvelForm::eventFilter(AWatched, AEvent);
}

void TfrmFrontScreen::HotKey(int AId)
{
    TfrmQuorvelForm::HotKey(AId);
    if (AId != PrintHotKeyId)
        return;
    // The active window, previewed for printing.
    QWidget* active = QApplication::activeWindow();
    // Null when none of the program's windows is active, and then there is nothing to print.
    if (!active)
        return;
    // The window to print was fetched before this dialog opens, because the preview itself becomes
    // the active window.
    QPrintPreviewDialog preview(this);
    preview.setWindowTitle(active->windowTitle());
    // The preview emits this each time it needs its pages, so the window is grabbed anew on each
    // request. With the window as context, the handler is dropped if that window is destroyed
    // meanwhile.
    connect(&preview, &QPrintPreviewDialog::paintRequested, active, [active](QPrinter* APrinter) {
        QPainter painter(APrinter);
        const QPixmap shot = active->grab();
        const QRect page = painter.viewport();
        // Fits the picture into the page without distortion. A window of 1100 by 720 on a page of
        // 2200 by 3000 is limited by the width, scaled by 2 and drawn as 2200 by 1440 from the top
        // left corner.
        const QSize size = shot.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.drawPixmap(QRect(page.topLeft(), size), shot);
    });
    preview.exec();
}

void TfrmFrontScreen::RemoteSupport()
{
    QString file = Setting<QString>(
        "REMOTE_SUPPORT_APPLICATION_FILENAME",
        [](TQuorvelAppClientConfigManager* AManager) {
            return AManager->QuorvelHelpConfigGroup()->GetRemoteSupportApplicationFilename();
        },
        QString());
    // No configured name means that there is no helper, and the key does nothing.
    if (file.trimmed().isEmpty())
        return;
    file.replace(u'\\', u'/');
    // A relative name is taken from the program's folder and not from the current directory:
    // tools\\helper.exe becomes tools/helper.exe under the folder of the executable. A leading
    // slash is removed first, so that joining does not double it.
    if (QFileInfo(file).isRelative()) {
        if (file.startsWith(u'/'))
            file.remove(0, 1);
        file = QCoreApplication::applicationDirPath() + u'/' + file;
    }
    // Only the helper this program started is ended, never another process of that name.
    if (m_remoteSupport) {
        m_remoteSupport->kill();
        m_remoteSupport->waitForFinished(3000);
        delete m_remoteSupport;
    }
    // A missing or non-executable file is noted in the log and the user gets no message.
    if (!QFileInfo(file).isFile() || !QFileInfo(file).isExecutable()) {
        TQuorvelLogger::GetLogger()->Info(QStringLiteral("No remote-support helper at ") + file);
        return;
    }
    // Owned by the window and remembered, so that the next call or the destructor can end exactly
    // this process.
    m_remoteSupport = new QProcess(this);
    m_remoteSupport->setProgram(file);
    m_remoteSupport->start();
}

void TfrmFrontScreen::UpdateAllAccounts()
{
    TdmSecurity* security = GetSecurity();
    const QString answer = security ? security->AskPassword(QString()) : QString();
    // An empty answer, from a cancelled question or a missing security object, is refused without
    // asking the service. The answer is captured by reference, which holds because the check runs
    // before this statement ends.
    if (answer.isEmpty() || !SecretAccepted("accounts-update password", [&answer](TSecretServiceHelper& AService) {
            return AService.CheckAccountsUpdatePassword(answer);
        })) {
        ShowMessage(QStringLiteral("Invalid Password"));
        return;
    }
    // Goes to the registry directly. Through Perform the name would lead back to this handler and
    // ask for the password again.
    TEntryPointRegistry::Instance().Run(QStringLiteral("acTools_UpdateAllAccounts"), this);
}

void TfrmFrontScreen::RivalScorings()
{
    TdmSecurity* security = GetSecurity();
    const QString answer =
        security ? security->AskPassword(QStringLiteral("Please enter the Rival Scoring password")) : QString();
    // As for the accounts update, an empty answer is refused at once, and a check that fails with
    // Exception counts as a wrong code.
    if (answer.isEmpty() || !SecretAccepted("rival scoring access code", [&answer](TSecretServiceHelper& AService) {
            return AService.CheckRivalScoringAccessCode(answer);
        })) {
        ShowMessage(QStringLiteral("Incorrect password."));
        return;
    }
    // Called on the registry for the same reason as in UpdateAllAccounts: the map of own handlers
    // would return here.
    TEntryPointRegistry::Instance().Run(QStringLiteral("acSetup_RivalScorings"), this);
}

void TfrmFrontScreen::DisplayQvlweb()
{
    const QString url = TDisplayWEXUI::GetInstance()->GetQvlwebURL();
    if (url.isEmpty() || url == QLatin1String("https://")) {
        MessageDlg(QStringLiteral(
                       "Your Qvlweb site is not set up yet. Please contact the Quorvel sales team to have it set up."),
                   mtWarning, {mbOK});
        return;
    }
    TDisplayWEXUI::OpenInBrowser(url);
}

// Runs at each tick of the display timer and may be off the window's thread, so it touches no
// widget itself. It leaves early when the advert address has not changed, which keeps most ticks
// from using the network.
void TfrmFrontScreen::OnDisplayTimer()
{
    TQuorvelDBConfigRepositoryServiceHelper::GetInstance()->ResetQuery();
    const QString address = Setting<QString>(
        "WEB_ADVERT_LARGE_URL",
        [](TQuorvelAppClientConfigManager* AManager) {
            return AManager->GeneralClientConfigGroup()->GetWebAdvertLargeURL();
        },
        QString());
    {
        // Held for the comparison and the update alone, so that the slow requests below run
        // without the lock. m_advertShown marks the first tick, when an empty address would
        // otherwise look the same as the still empty m_lastAdvert.
        QMutexLocker lock(&m_advertLock);
        if (m_advertShown && address == m_lastAdvert)
            return;
        // Recorded before the download, so an address is tried once for as long as it stays
        // configured, and a new one is fetched at the next tick.
        m_lastAdvert = address;
        m_advertShown = true;
    }
    // An empty address leaves the panel as it is. The connection test comes second, so no request
    // is made when there is nothing to fetch.
    if (address.isEmpty() || !InternetIsConnected())
        return;
    TSecureHTTP http;
    http.SetTimeOut(20000);
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    http.GetToStream(address, &body);
    const QString html = QString::fromUtf8(body.data());
    // Widgets may be used in the window's thread alone, so the page is queued to it. The text is
    // captured by value because this method has returned by the time it is shown, and with this as
    // context the call is dropped if the window is gone.
    QMetaObject::invokeMethod(
        this, [this, html] { ShowAdvert(html); }, Qt::QueuedConnection);
}

void TfrmFrontScreen::ShowAdvert(const QString& AHtml)
{
    // Pages are shown as text: no script of the page runs in the program.
    WebBrowser1->setHtml(AHtml);
    // The logo gives up its space to the page and is not brought back by this method.
    imgBrandingLogo->setVisible(false);
    // Undoes the fixed height of 64 from CreatePanel. Both limits have to go, or the browser could
    // not grow into the space the logo leaves.
    WebBrowser1->setMinimumHeight(0);
    WebBrowser1->setMaximumHeight(QWIDGETSIZE_MAX);
}
