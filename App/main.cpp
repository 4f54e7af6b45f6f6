// The composition root of the client: the start-up registrations in the program's order,
// the main routine, and the shutdown in reverse order.

#include "ClientCommon/CommunicationService.h"
#include "ClientCommon/UdmDBFuncs.h"
#include "ClientCommon/UserWebService.h"
#include "ClientCommon/uGlobalExceptionHandler.h"
#include "ClientCommon/uHTTPServiceCall.h"
#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uUser.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "ClientCommon/uQuorvelAppClientApplication.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "Common/qmClasses.h"
#include "Common/qmUtils.h"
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
#include "Source/criteria/uQuorvelCriteriaSets.h"
#include "Source/security/UfrmLogin.h"
#include "Source/shell/uEntryPoints.h"
#include "Source/shell/uQuorvelClientMain.h"

#include <QCoreApplication>

namespace {

// Each unit's start-up, in link order.
void RegisterUnits()
{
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
    // The criteria units; the client-details setting and the vehicle group services are
    // handed in here once their units exist.
    RegisterQuorvelCriteriaUnit();
}

// The portal address the user calls read; the portal settings group binds the rest.
void BindOnlineServiceSettings()
{
    OnlineServiceSettings().WEXRestServiceURL = [] {
        return QuorvelAppClientConfigManager()->FindRepository(QuorvelDBSettings())
            ->ReadString(QStringLiteral("WEX_REST_SERVICE_URL"), nullptr, QString());
    };
    OnlineServiceSettings().CompanyDetailsPkey = [] {
        return QuorvelAppClientConfigManager()->FindRepository(QuorvelDBSettings())
            ->ReadString(QStringLiteral("COMPANY_DETAILS_PKEY"), nullptr, QString());
    };
    OnlineServiceSettings().WEXCompanySecret = [] {
        return QuorvelAppClientConfigManager()->FindRepository(QuorvelDBSettings())
            ->ReadString(QStringLiteral("WEX_COMPANY_SECRET"), nullptr, QString());
    };
}

// Each unit's shutdown, in reverse link order.
void UnregisterUnits()
{
    UnregisterQuorvelCriteriaUnit();
    TEntryPointRegistry::Instance().Clear();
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
    FreeQuorvelDataLayer();
    TCommandLine::Reset();
    UnregisterEventProviderUnit();
    UnregisterConfigCacheUnit();
    TCrashReporter::Uninstall();
    UnregisterLoginFormsUnit();
    FreeSecurityManager();
    FreeSingletonManager();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_FILE_VERSION));
    TQtApplication application(argc, argv);
    TQuorvelLogger::GetLogger()->Info(QStringLiteral("Quorvel ") + QCoreApplication::applicationVersion()
                                      + QStringLiteral(" starting"));
    int exitCode = 0;
    try {
        RegisterUnits();
        BindOnlineServiceSettings();
        QuorvelClientMain();
    } catch (...) {
        // Start-up failed outside the message loop: the crash reporter records it (its
        // dialog stays refused) and the program ends.
        InstallGlobalExceptionHandler();
        TCrashReporter::ReportException(std::current_exception(), true);
        exitCode = 1;
    }
    UnregisterUnits();
    TQuorvelLogger::GetLogger()->Info(QStringLiteral("Quorvel ended"));
    return exitCode;
}
