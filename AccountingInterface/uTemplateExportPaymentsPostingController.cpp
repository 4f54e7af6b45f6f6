/*
 * Writes the payments of a day sheet through a template and copies the result to the payments
 * export folder. BeginExport sets the file name and clears the count, ExportPayment adds a record
 * and raises the count, and EndExport finishes the work file and copies it if the count is above
 * 0. The export manager and its template index are made once and serve later day sheets too.
 */
#include "AccountingInterface/uTemplateExportPaymentsPostingController.h"

#include "AccountingInterface/uExportManager.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "AccountingInterface/uQuorvelPostingExportInfoManager.h"

#include <QDir>

TTemplateExportPaymentsPostingController::TTemplateExportPaymentsPostingController(
    TComponent* AOwner, TPostingConfiguration* AConfiguration)
    : TPaymentsPostingController(AOwner, AConfiguration)
{
}

TTemplateExportPaymentsPostingController::~TTemplateExportPaymentsPostingController() = default;

TTemplatePostingConfiguration* TTemplateExportPaymentsPostingController::TemplateConfiguration() const
{
    auto* configuration = dynamic_cast<TTemplatePostingConfiguration*>(Configuration());
    if (!configuration)
        throw EExportException(QStringLiteral("The posting configuration is not a template configuration"));
    return configuration;
}

TExportManager* TTemplateExportPaymentsPostingController::GetExportManager()
{
    if (!m_exportManager) {
        TTemplatePostingConfiguration* configuration = TemplateConfiguration();
        // Kept in a local until the template has been added, so a failure leaves no half-prepared
        // manager behind for the next call.
        auto manager = std::make_unique<TExportManager>(nullptr);
        manager->SetExportFolder(PreparedExportFolder(configuration->GetPaymentExportArchivePath()));
        m_templateIndex = manager->AddTemplate(configuration->GetPaymentsTemplatePath());
        m_exportManager = std::move(manager);
    }
    return m_exportManager.get();
}

void TTemplateExportPaymentsPostingController::BeginExport(const QString& ADaySheetNo)
{
    TExportTemplate* exportTemplate = GetExportManager()->Templates(m_templateIndex);
    // From the template's own name each time: the day before's override must not stay.
    QString fileName = ExpandDateTags(exportTemplate->Document().Exportfilename(), Now());
    // Done after the date tags, so the text of the day sheet number is never itself expanded as a
    // date tag.
    fileName.replace(QLatin1String("<%daysheetno%>"), ADaySheetNo);
    exportTemplate->SetExportFileName(fileName);
    m_written = 0;
}

void TTemplateExportPaymentsPostingController::ExportPayment(TPayment* APayment)
{
    GetExportManager()->Templates(m_templateIndex)->Export({APayment}, QStringLiteral("Detailfields"), true);
    // Counted only once Export has returned; a payment that raised does not count as written.
    ++m_written;
}

void TTemplateExportPaymentsPostingController::EndExport()
{
    TExportManager* manager = GetExportManager();
    QString workFileName, exportFileName;
    // Runs for an empty day sheet as well, so the work file is finished and LastWorkFile set even
    // when nothing is copied.
    manager->Templates(m_templateIndex)->FinishExport(workFileName, exportFileName);
    LastWorkFile = manager->GetExportFolder() + workFileName;
    // No payment written: no file goes out.
    if (m_written == 0)
        return;
    const QString destination = PreparedExportFolder(TemplateConfiguration()->GetPaymentExportPath());
    // Set before the copy, so after a failed copy it names the file that did not arrive.
    LastExportFile = QDir(destination).filePath(exportFileName);
    CopyExportFile(LastWorkFile, LastExportFile);
}
