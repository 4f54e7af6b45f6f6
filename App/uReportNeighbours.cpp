/*
 * Makes the reports subsystem reachable from the rest of the program. One file-scope printing
 * object answers for seven interfaces, so whatever state it holds is shared by all their callers.
 * The dialog controls, templates and two report forms are registered directly, while the front
 * screen's entries only run when chosen.
 */
#include "uReportNeighbours.h"

#include "Source/shell/uRegistrations.h"

#include "Source/reports/uEMailedReports.h"
#include "Source/reports/uReportDialogControls.h"
#include "Source/reports/uReportPrinting.h"
#include "Source/reports/uReportUIManager.h"
#include "Source/reports/uTemplateTagValueProviders.h"
#include "Source/reports/uTemplateUIManager.h"
#include "Source/reports/UfrmStandardReports.h"
#include "Source/reports/UdmMngReports.h"
#include "Source/reports/UfrmUtilizationReports.h"
#include "ClientCommon/uGlobalCC.h"

namespace {
TReportPrinting reportPrinting;
}

void RegisterReportNeighbours(TRegistrations& registrations)
{
    // Done at once, so the dialog controls are in place before a report entry below can be run.
    TReportDialogControls::RegisterStandardControls();
    registrations.OnShutdown([] { TEmailedCSVReportManager::FreeInstance(); });
    // TReportPrinting has to derive from each interface named here, as the same address is
    // returned for all of them.
    registrations.Interface<IBulkReportPrinterFactory>([] { return &reportPrinting; });
    registrations.Interface<IInvoiceReports>([] { return &reportPrinting; });
    registrations.Interface<IPaymentReceipts>([] { return &reportPrinting; });
    registrations.Interface<IDaySheetReportPrinter>([] { return &reportPrinting; });
    registrations.Interface<IServerReports>([] { return &reportPrinting; });
    registrations.Interface<IVehicleJobReports>([] { return &reportPrinting; });
    registrations.Interface<IVehicleListReport>([] { return &reportPrinting; });
    registrations.Entry(QStringLiteral("actRunReportViewer"), [](QWidget*) { ReportUIManager()->ShowReportViewer(); });
    // The e-mail template types, their providers and the renderer, once.
    RegisterTemplates();
    registrations.Entry(QStringLiteral("actTemplates"), [](QWidget*) { TemplateUIManager()->ShowTemplateList(false); });
    TfrmStandardReports::RegisterForm();
    registrations.Entry(QStringLiteral("acManagement_RunStandardReports"),
                        [](QWidget*) { TfrmStandardReports::ShowStandardReports(); });
    registrations.Entry(QStringLiteral("acManagement_RunReports"), [](QWidget*) {
        // The client is looked up when the entry runs, so one set up after registration is still
        // picked up. If GlobalCC() returns null, the module is built with a null client.
        TdmMngReports dm(nullptr, GlobalCC() ? GlobalCC()->kbmmwPlClient() : nullptr);
        dm.ShowReports();
    });
    TfrmUtilizationReports::RegisterForm();
    registrations.Entry(QStringLiteral("acManagement_RunUtilizationReports"),
                        [](QWidget*) { TfrmUtilizationReports::ShowUtilizationReports(); });
}
