#include "Source/shell/uQuorvelClientMain.h"

#include "Source/shell/UfrmFrontScreen.h"
#include "Source/shell/uAppIcon.h"

#include "ClientCommon/UdmDBFuncs.h"
#include "ClientCommon/UdmFastReportExports.h"
#include "ClientCommon/UdmServerSettings.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uGlobalExceptionHandler.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uVCLApplication.h"
#include "ClientCommon/uQuorvelAppClientApplication.h"
#include "vcl/Classes.h"

#include <QApplication>
#include <QScopeGuard>

#include <memory>

void QuorvelClientMain(const QString& AProgramFolder, const TMainFormFactory& AMainForm)
{
    InstallGlobalExceptionHandler();
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setWindowIcon(LoadAppIcon());
    if (Application().Terminated()) {
        TQuorvelLogger::GetLogger()->Info(
            QStringLiteral("Not connected to a server: the program ends without its main window"));
        return;
    }
    // The same pass as after connecting, now that the application is initialised.
    QuorvelAppClientConfigManager()->WriteDefaultSettings();
    // The form manager and the auto-created modules, in their order: the lookup cache, the
    // server settings, the main window, then the report exports. They live as long as the
    // message loop.
    TFormManager formManager;
    FormManager() = &formManager;
    auto dropFormManager = qScopeGuard([] { FormManager() = nullptr; });
    TComponent modules;
    modules.setObjectName(QStringLiteral("AutoCreatedModules"));
    new TGlobalCC(&modules);
    if (auto* connection = TdmBaseDataClass::ProgramConnection())
        connection->ReadThisSiteID = [] { return GlobalCC() ? GlobalCC()->GetThisSiteID() : QString(); };
    new TdmServerSettings(&modules, AProgramFolder);

    // The main window is the first form made here, freed before the modules it uses.
    std::unique_ptr<QWidget> mainForm(AMainForm ? AMainForm() : new TfrmFrontScreen());
    new TdmFastReportExports(&modules);
    Application().SetMainForm(mainForm.get());
    auto dropMainForm = qScopeGuard([] { Application().SetMainForm(nullptr); });
    if (!Application().MainForm()) {
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("No main window was created: the program ends"));
        return;
    }
    TQuorvelLogger::GetLogger()->Info(QStringLiteral("Main window shown"));
    Application().MainForm()->show();
    Application().Run();
}
