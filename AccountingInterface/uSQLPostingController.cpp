/*
 * Carries an SQL export from the confirmation to the closing message. RunExport resets the
 * counters, takes an output reference and begins the SQL log before the sections run, then writes
 * the log and reports. ExportSections takes one template through header, details and footer,
 * finishes the work file and copies it to the export folder. The two share RecordCount and
 * ErrorText, which callers can read afterwards.
 */
#include "AccountingInterface/uSQLPostingController.h"

#include "AccountingInterface/uExportManager.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "AccountingInterface/uPostingLog.h"
#include "AccountingInterface/uQuorvelPostingExportInfoManager.h"
#include "Source/controls/UfrmExtendedInformationDlg.h"
#include "vcl/ScopeExit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

QString OrProgramFolder(const QString& AFolder)
{
    return AFolder.isEmpty() ? QCoreApplication::applicationDirPath() : AFolder;
}

} // namespace

TSQLPostingController::TSQLPostingController(TComponent* AOwner, TPostingConfiguration* AConfiguration)
    : TFinancialComponentPostingController(AOwner, AConfiguration)
{
}

TSQLPostingController::~TSQLPostingController() = default;

TExportTemplate* TSQLPostingController::GetTemplate()
{
    // The template is kept once loaded, so the path has to be set before the first call; a later
    // SetTemplatePath does not reload it.
    if (m_template)
        return m_template;
    if (!m_exportManager)
    {
        m_exportManager = std::make_unique<TOberlaunExportManager>(nullptr);
        const QString folder = OrProgramFolder(Configuration()->GetSQLTemplateConfiguration()->GetExportDirectoryArchive());
        QDir().mkdir(folder);
        m_exportManager->SetExportFolder(folder);
    }
    m_template = m_exportManager->Templates(m_exportManager->AddTemplate(m_templatePath));
    return m_template;
}

bool TSQLPostingController::RunExport()
{
    // Asked before anything changes: a refusal uses up no output reference and leaves the previous
    // run's count and error text in place.
    if (ShowExtendedInformationDlg(QStringLiteral("Are you sure you want to perform SQL Export?"), {}, true, QString())
        != mrOk)
        return false;
    RecordCount = 0;
    ErrorText.clear();
    TPostingLogManager* log = PostingLogManager();
    const QString context = ContextName();
    OutputReferenceNo = log->GetNextOutputReferenceNo(context);
    log->BeginSQLLog();
    try
    {
        ExportSections();
    }
    catch (const Exception& e)
    {
        // The error is kept as text so that the log is still written and the message still shown.
        // The method then returns true for a failed run too, and ErrorText tells the difference.
        ErrorText = e.Message();
    }
    QString logFile;
    log->WriteSQLLog(context, OutputReferenceNo, logFile);
    ShowExtendedInformationDlg(QStringLiteral("Exported ") + QString::number(RecordCount) + QStringLiteral(" records"),
                               ErrorText.isEmpty() ? QStringList() : ErrorText.split(QLatin1Char('\n')), false, logFile);
    return true;
}

void TSQLPostingController::ExportSections()
{
    TExportTemplate* exportTemplate = GetTemplate();
    m_infoItem = QuorvelPostingExportInfoManager()->Item();
    exportTemplate->Export({m_infoItem}, QStringLiteral("Headerfields"), true);

    // The count arrives before the first detail row is written; if the header fails, RecordCount
    // stays at the zero set by RunExport.
    exportTemplate->OnBeforeDetails = [this](TExportTemplate*, int ACount) {
        RecordCount = ACount;
        ShowProgress(ACount, 0, 0);
    };
    exportTemplate->OnAfterDetailRecord = [this](TExportTemplate*) {
        StepProgress();
        PostingLogManager()->LogSQLRecord(true, QString());
    };
    exportTemplate->OnAfterDetails = [this](TExportTemplate*) { HideProgress(); };
    {
        // The template outlives this call, so the handlers are removed on success and on failure
        // alike. Guards run in reverse order: after an exception the files are closed first, then
        // the handlers go.
        const auto detach = ScopeExit([exportTemplate] {
            exportTemplate->OnBeforeDetails = nullptr;
            exportTemplate->OnAfterDetailRecord = nullptr;
            exportTemplate->OnAfterDetails = nullptr;
        });
        auto closeOnFailure = ScopeExit([exportTemplate, this] {
            exportTemplate->CloseFiles();
            HideProgress();
        });
        exportTemplate->ExportSection(QStringLiteral("Detailfields"));
        // Reached when the details went through; without it the files would be closed before the
        // footer is written.
        closeOnFailure.Dismiss();
    }

    exportTemplate->Export({m_infoItem}, QStringLiteral("Footerfields"), true);
    QString workFileName, exportFileName;
    exportTemplate->FinishExport(workFileName, exportFileName);
    const QString workFile = m_exportManager->GetExportFolder() + workFileName;
    const QString target =
        QDir(Configuration()->GetSQLTemplateConfiguration()->GetExportDirectory()).filePath(exportFileName);
    // A copy that does not arrive is the run's error; the work file stays.
    CopyExportFile(workFile, target);
}
