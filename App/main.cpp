// The composition root of the client: the start-up registrations in the program's order,
// the main routine, and the shutdown in reverse order.

#include "ClientCommon/CommunicationService.h"
#include "ClientCommon/IUiDriver.h"
#include "ClientCommon/uLateModule.h"
#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/UdmDBFuncs.h"
#include "ClientCommon/UserWebService.h"
#include "ClientCommon/uGlobalExceptionHandler.h"
#include "ClientCommon/uHTTPServiceCall.h"
#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uUser.h"
#include "ClientCommon/uWEX.h"
#include "ClientCommon/uWEXConfigGroup.h"
#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "Common/uKTNSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "ClientCommon/uQuorvelAppClientApplication.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "Common/qmClasses.h"
#include "Common/uConfigCache.h"
#include "Common/uAuditServiceHelper.h"
#include "Common/uOpenQueriesServiceHelper.h"
#include "Common/uQuorvelBusinessObjectRetrievalServiceHelper.h"
#include "Common/uQuorvelDatasetRetrievalServiceHelper.h"
#include "Common/uQuorvelRevisionUpdaterServiceHelper.h"
#include "Common/uSequenceServiceHelper.h"
#include "Common/uQuorvelAppClientDataLayer.h"
#include "Common/uQuorvelAppClientServiceHelperProxy.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uCrashReporter.h"
#include "Common/uQuorvelEnvironment.h"
#include "Common/uVCLApplication.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "Common/qmSecurityManager.h"
#include "ClientCommon/uQuorvelSecurityManager.h"
#include "Source/booking/uBooking.h"
#include "Source/booking/uBooking_ServiceHelper.h"
#include "Source/booking/uVehicleTransfer.h"
#include "Source/vehicles/uVehicleUIManager.h"
#include "memtable/Field.h"
#include "uVehicleNeighbours.h"
#include "uPaymentNeighbours.h"
#include "uInvoiceNeighbours.h"
#include "uReportNeighbours.h"
#include "Source/shell/uRegistrations.h"
#include "uSetupNeighbours.h"
#include "uHelpNeighbours.h"
#include "uOrganisationNeighbours.h"
#include "uTariffNeighbours.h"
#include "uBookingNeighbours.h"
#include "uClientNeighbours.h"
#include "uAllocationChartNeighbours.h"
#include "uInsuranceNeighbours.h"
#include "uClaimNeighbours.h"
#include "uPostingNeighbours.h"
#include "Source/booking/uBooking_ServiceHelper.h"
#include "Common/uQuorvelApplication.h"
#include "Source/criteria/uCriteriaLookups.h"
#include "Source/criteria/uQuorvelCriteriaSets.h"
#include "Source/security/UfrmLogin.h"
#include "Source/shell/uQuorvelClientMain.h"
#include "Source/help/uHelpSystem.h"
#include "Source/tariffs/uKTNBookingQuoteServiceHelper.h"
#include "Source/booking/uBookingQuoteServiceHelper.h"
#include "Source/booking/uBookingQuoteUIServiceHelper.h"
#include "Source/insurance/uVIS_ServiceHelper.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "ui/Dialogs.h"
#include "middleware/mwHandshake.h"
#include "Source/tariffs/uKTNStats_ServiceHelper.h"
#include "Source/tariffs/uKTNUpload_ServiceHelper.h"
#include "ClientCommon/uOnlineStorageHelper.h"
#include "ClientCommon/uSystemStatus.h"
#include "ClientCommon/uWexBrokerHTTP.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <fontconfig/fontconfig.h>
#include <thread>

namespace {

TGlobalCCCriteriaLookups criteriaLookups;

void RegisterEntryPoints(TRegistrations& registrations);

// The units' singletons, freed in this order once every interface and entry point is gone: the
// screens' own helpers first, then the application (it holds the server connection), the web
// services, the service helpers, the data layer, and last what everything else logs through or
// asks for rights.
void FreeUnitsInOrder()
{
    FreeHelpSystem();
    TFileStorageHelper::ReleaseInstance();
    TWexBrokerHTTP::FreeInstance();
    TSystemStatus::FreeInstance();
    TUserManager::FreeInstance();
    UnregisterQuorvelAppClientApplicationUnit();
    UnregisterUserWebServiceUnit();
    UnregisterCommunicationServiceUnit();
    TOpenQueriesServiceHelper::FreeInstance();
    TQuorvelDatasetRetrievalServiceHelper::FreeInstance();
    TQuorvelRevisionUpdaterServiceHelper::FreeInstance();
    TSequenceServiceHelper::FreeInstance();
    TQuorvelBusinessObjectRetrievalServiceHelper::FreeInstance();
    TAuditServiceHelper::FreeInstance();
    TBooking_ServiceHelper::FreeInstance();
    TVIS_ServiceHelper::FreeInstance();
    TKTNUploadServiceHelper::FreeInstance();
    TKTNBookingQuoteServiceHelper::FreeInstance();
    TBookingQuoteServiceHelper::FreeInstance();
    TBookingQuoteUIServiceHelper::FreeInstance();
    TKTNStatsServiceHelper::FreeInstance();
    FreeQuorvelDataLayer();
    TCommandLine::Reset();
    UnregisterEventProviderUnit();
    UnregisterConfigCacheUnit();
    TCrashReporter::Uninstall();
    UnregisterLoginFormsUnit();
    FreeSecurityManager();
    FreeSingletonManager();
}

// Each unit's start-up, in link order. Whatever the start-up registers is undone by the list in
// reverse order; the units' singletons are freed after all of it, by FreeUnitsInOrder.
void RegisterUnits(TRegistrations& registrations)
{
    registrations.OnShutdown(FreeUnitsInOrder);
    RegisterQuorvelClientErrorControllerUnit();
    RegisterCommandLineUnit();
    RegisterEventProviderUnit();
    RegisterGlobalExceptionHandlerUnit();
    RegisterConfigCacheUnit();
    RegisterHTTPServiceCallUnit();
    RegisterQuorvelAppClientServiceHelperProxyUnit();
    RegisterQuorvelAppClientDataLayerUnit();
    RegisterDBFuncsUnit();
    RegisterSecurityUnit();
    RegisterLoginFormsUnit();
    RegisterCommunicationServiceUnit();
    RegisterUserWebServiceUnit();
    // The client application unit comes last: it connects to the server.
    RegisterQuorvelAppClientApplicationUnit();
    // The criteria units; the vehicle group services are handed in here once their units exist.
    TCriteriaSetSources criteriaSources;
    criteriaSources.ClientAccountRefEnabled = [] {
        // Without a server (the program is ending) the setting counts as off.
        return !Application().Terminated()
               && QuorvelAppClientConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientAccountRefEnabled();
    };
    RegisterQuorvelCriteriaUnit(criteriaSources);
    registrations.OnShutdown(UnregisterQuorvelCriteriaUnit);
    SetCriteriaLookups(&criteriaLookups);
    registrations.OnShutdown([] { SetCriteriaLookups(nullptr); });
    // The booking engine's answers to the vehicle records.
    RegisterBookingManagerUnit(registrations);
    // The vehicle windows (transfer, fleet history, ABI picker) and the transfer bookings.
    RegisterVehicleUIManagerUnit(registrations);
    RegisterVehicleTransferUnit(registrations);
    RegisterEntryPoints(registrations);
    // The posting controllers of each configuration class, the verify run and the day sheets.
    RegisterPostingNeighbours(registrations);
}

// The screens the front screen opens, by the action that opens them, and the interfaces each
// domain's callers reach its windows through, domain by domain; actions of screens not built
// yet have no entry and stay disabled.
void RegisterEntryPoints(TRegistrations& registrations)
{
    RegisterHelpNeighbours(registrations);
    RegisterOrganisationNeighbours(registrations);
    RegisterSetupNeighbours(registrations);
    RegisterTariffNeighbours(registrations);
    RegisterClientNeighbours(registrations);
    RegisterVehicleNeighbours(registrations);
    RegisterPaymentNeighbours(registrations);
    // The invoice editor, the billing lists and the posted verification, for their callers.
    RegisterInvoiceNeighbours(registrations);
    // The booking window, its neighbours and the booking and billing lists.
    RegisterBookingNeighbours(registrations);
    // The allocation chart's data engine, started with the event engine.
    RegisterAllocationChartNeighbours(registrations);
    // The bulk printer and the report server's client, for every caller that prints.
    RegisterReportNeighbours(registrations);
    // The insurance log, the group questions and the green card's booking note.
    RegisterInsuranceNeighbours(registrations);
    RegisterClaimNeighbours(registrations);
}

// The portal address the user calls read; the portal settings group binds the rest.
void BindOnlineServiceSettings(TRegistrations& registrations)
{
    OnlineServiceSettings().WEXRestServiceURL = [] {
        return QuorvelAppClientConfigManager()
            ->FindRepository(QuorvelDBSettings())
            ->ReadString(QStringLiteral("WEX_REST_SERVICE_URL"), nullptr, QString());
    };
    OnlineServiceSettings().CompanyDetailsPkey = [] {
        return QuorvelAppClientConfigManager()
            ->FindRepository(QuorvelDBSettings())
            ->ReadString(QStringLiteral("COMPANY_DETAILS_PKEY"), nullptr, QString());
    };
    // WEX_COMPANY_SECRET stays unbound: the server keeps it and no workstation reads it, so the
    // portal's company calls go without the company's password and the portal refuses them.
    // Portal calls act for the user the rights module holds.
    TWEXPortalUserAccess& portalUser = WEXPortalUserAccess();
    portalUser.GetPortalUser = [] { return GetSecurity() ? GetSecurity()->GetPortalUser() : TIntf<IUser>(); };
    portalUser.GetAuthorisedUser = [](const QString& AMessage) {
        return GetSecurity() ? GetSecurity()->GetAuthorisedUser(AMessage) : TIntf<IUser>();
    };
    portalUser.RememberPortalUser = [](const TIntf<IUser>& AUser, int AMinutes) {
        if (GetSecurity())
            GetSecurity()->RememberPortalUser(AUser, AMinutes);
    };
    portalUser.ForgetPortalUser = [] {
        if (GetSecurity())
            GetSecurity()->ForgetPortalUser();
    };
    portalUser.StoreCredentials = [] {
        return QuorvelAppClientConfigManager()->WEXConfigGroup()->GetWEXStoreWEXUserCredentials();
    };
    portalUser.ValidForMinutes = [] {
        return QuorvelAppClientConfigManager()->WEXConfigGroup()->GetWEXStoredWEXUserValidForNMinutes();
    };
    registrations.OnShutdown([] { WEXPortalUserAccess() = {}; });
}

// The two general client settings the lookup cache reads when it is made.
void BindLookupCacheSettings(TRegistrations& registrations)
{
    TGlobalCC::ReadForceFormAutoPopup() = [] {
        return QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->GetForceFormAutoPopup();
    };
    TGlobalCC::ReadSecurityAdminEnabled() = [] {
        return QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->GetSecurityAdminEnabled();
    };
    registrations.OnShutdown([] {
        TGlobalCC::ReadForceFormAutoPopup() = nullptr;
        TGlobalCC::ReadSecurityAdminEnabled() = nullptr;
    });
}

// A window driver named by the environment (the end-to-end test) walks the windows from inside.
void StartUiDriver()
{
    const QString file = qEnvironmentVariable("QUORVEL_UI_DRIVER");
    if (!file.isEmpty())
        TLateModule::InterfaceFromFile<IUiDriver>(file, QStringLiteral("The window driver"))->Start();
}

} // namespace

int main(int argc, char** argv)
{
    // The font configuration and the crypto library load while the display connects and the
    // units register: the first window (the connecting dialog) needs the one, the first
    // connect the other, and reading each costs milliseconds to tens of them.
    std::thread warmUp([] {
        FcInit();
        TMWHandshake::WarmUp();
    });
    const auto joinWarmUp = qScopeGuard([&warmUp] { warmUp.join(); });
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_FILE_VERSION));
    TQtApplication application(argc, argv);
    TQuorvelLogger::GetLogger()->Info(QStringLiteral("Quorvel ") + QCoreApplication::applicationVersion()
                                      + QStringLiteral(" starting"));
    int exitCode = 0;
    // Everything the composition root registers; undone in reverse order at shutdown.
    TRegistrations registrations;
    try {
        RegisterUnits(registrations);
        BindOnlineServiceSettings(registrations);
        BindLookupCacheSettings(registrations);
        StartUiDriver();
        QuorvelClientMain();
    } catch (...) {
        // Start-up failed outside the message loop: the crash reporter records it (its
        // dialog stays refused) and the program ends.
        InstallGlobalExceptionHandler();
        TCrashReporter::ReportException(std::current_exception(), true);
        exitCode = 1;
    }
    registrations.Clear();
    TQuorvelLogger::GetLogger()->Info(QStringLiteral("Quorvel ended"));
    return exitCode;
}
