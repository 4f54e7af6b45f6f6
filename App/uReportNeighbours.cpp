#include "uReportNeighbours.h"

#include "Source/shell/uRegistrations.h"

#include "Source/reports/uEMailedReports.h"
#include "Source/reports/uReportDialogControls.h"
#include "Source/reports/uReportPrinting.h"
#include "Source/reports/uReportUIManager.h"
#include "Source/reports/UfrmStandardReports.h"

namespace {
TReportPrinting reportPrinting;
}

void RegisterReportNeighbours(TRegistrations& registrations)
{
    TReportDialogControls::RegisterStandardControls();
    registrations.OnShutdown([] { TEmailedCSVReportManager::FreeInstance(); });
    registrations.Interface<IBulkReportPrinterFactory>([] { return &reportPrinting; });
    registrations.Interface<IInvoiceReports>([] { return &reportPrinting; });
    registrations.Interface<IPaymentReceipts>([] { return &reportPrinting; });
    registrations.Interface<IDaySheetReportPrinter>([] { return &reportPrinting; });
    registrations.Interface<IServerReports>([] { return &reportPrinting; });
    registrations.Interface<IVehicleJobReports>([] { return &reportPrinting; });
    registrations.Entry(QStringLiteral("actRunReportViewer"), [](QWidget*) { ReportUIManager()->ShowReportViewer(); });
    TfrmStandardReports::RegisterForm();
    registrations.Entry(QStringLiteral("acManagement_RunStandardReports"),
                        [](QWidget*) { TfrmStandardReports::ShowStandardReports(); });
}
