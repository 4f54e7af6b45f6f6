/*
 * Sends prepared PDF pages to the preview or a printer through one replaceable output: callers go
 * through PreparedPagesOutput, which gives the installed output or, with none, the report
 * engine's.
 */
#include "Source/reports/uPreparedPages.h"

#include "ClientCommon/UdmFastReportExports.h"
#include "ClientCommon/UfrmReportPreview.h"
#include "report/PreparedReport.h"
#include "vcl/Exceptions.h"

#include <QPrinter>

namespace {

// The preview of the report engine, over the pages as the server made them.
class TEngineOutput : public IPreparedPagesOutput
{
public:
    void Preview(const QByteArray& APages, const QString& ATitle, bool, const QString& AMailRecipient) override
    {
        const TPreparedReport report = PreparedReportFromPdf(APages, ATitle);
        // Lives until the modal preview returns, so the recipient is in force just while it shows.
        const TMailRecipientScope recipient(AMailRecipient);
        ShowReportPreview(report);
    }
    void PreviewReport(const TPreparedReport& AReport, const QString& AMailRecipient) override
    {
        const TMailRecipientScope recipient(AMailRecipient);
        ShowReportPreview(AReport);
    }
    void Print(const QByteArray& APages, const QString& ATitle, const QString& APrinterName) override
    {
        const TPreparedReport report = PreparedReportFromPdf(APages, ATitle);
        QPrinter printer;
        printer.setDocName(ATitle);
        printer.setFullPage(true);
        // With no name, the printer QPrinter picked by default is kept.
        if (!APrinterName.isEmpty())
            printer.setPrinterName(APrinterName);
        // A failed print is raised, so TBulkReportPrinter::PrintBatch does not reach the step that
        // sets PRINTED.
        if (!report.Print(printer))
            throw Exception(QStringLiteral("\"%1\" could not be printed").arg(ATitle));
    }
};

TEngineOutput engineOutput;
IPreparedPagesOutput* installed = nullptr;

} // namespace

void IPreparedPagesOutput::PreviewReport(const TPreparedReport& AReport, const QString& AMailRecipient)
{
    Preview(AReport.ToPdf(), AReport.Title, false, AMailRecipient);
}

IPreparedPagesOutput& PreparedPagesOutput()
{
    return installed ? *installed : engineOutput;
}

IPreparedPagesOutput* SetPreparedPagesOutput(IPreparedPagesOutput* AOutput)
{
    // The output is not owned: whoever installs one keeps it alive until another is put in its
    // place.
    IPreparedPagesOutput* previous = installed;
    installed = AOutput;
    return previous;
}
