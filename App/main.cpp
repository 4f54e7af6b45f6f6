// The composition root of the client: the start-up registrations in the program's order,
// the main routine, and the shutdown in reverse order.

#include "ClientCommon/CommunicationService.h"
#include "ClientCommon/UdmDBFuncs.h"
#include "ClientCommon/UserWebService.h"
#include "ClientCommon/uGlobalExceptionHandler.h"
#include "ClientCommon/uQuorvelAppClientApplication.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "Common/qmClasses.h"
#include "Common/qmUtils.h"
#include "Common/uConfigCache.h"
#include "Common/uOpenQueriesServiceHelper.h"
#include "Common/uQuorvelAppClientDataLayer.h"
#include "Common/uQuorvelAppClientServiceHelperProxy.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uCrashReporter.h"
#include "Common/uQuorvelEnvironment.h"
#include "Common/uVCLApplication.h"
#include "Eventing/quorvel.eventing.engine.h"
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
    RegisterQuorvelAppClientServiceHelperProxyUnit();
    RegisterQuorvelAppClientDataLayerUnit();
    RegisterDBFuncsUnit();
    RegisterCommunicationServiceUnit();
    RegisterUserWebServiceUnit();
    // The client application unit comes last: it connects to the server.
    RegisterQuorvelAppClientApplicationUnit();
}

// Each unit's shutdown, in reverse link order.
void UnregisterUnits()
{
    UnregisterQuorvelAppClientApplicationUnit();
    UnregisterUserWebServiceUnit();
    UnregisterCommunicationServiceUnit();
    TOpenQueriesServiceHelper::FreeInstance();
    FreeQuorvelDataLayer();
    TCommandLine::Reset();
    UnregisterEventProviderUnit();
    UnregisterConfigCacheUnit();
    TCrashReporter::Uninstall();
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
