#pragma once

#include "AccountingInterface/uPaymentsPostingController.h"

#include <memory>

class TExportManager;
class TTemplatePostingConfiguration;

// Writes a day sheet's payments through the configuration's payments template, one detail
// record each, and copies the file to the payments export folder. Payment exports keep no
// posting log.
class TTemplateExportPaymentsPostingController : public TPaymentsPostingController
{
    Q_OBJECT
public:
    TTemplateExportPaymentsPostingController(TComponent* AOwner, TPostingConfiguration* AConfiguration);
    ~TTemplateExportPaymentsPostingController() override;

    void GetContextName(QString& AName) override { AName.clear(); }
    // The export file name: the template's own with its date tags and "<%daysheetno%>" written.
    void BeginExport(const QString& ADaySheetNo) override;
    void ExportPayment(TPayment* APayment) override;
    // The work file copied to the payments export folder (none when no payment was written);
    // EExportException when it does not arrive (the work file stays).
    void EndExport() override;

    // Made on first use with the payments template and the archive folder, then kept.
    TExportManager* GetExportManager();
    // The last export's file names: the time-stamped work file and the one copied out.
    QString LastWorkFile, LastExportFile;

private:
    TTemplatePostingConfiguration* TemplateConfiguration() const;

    std::unique_ptr<TExportManager> m_exportManager;
    int m_templateIndex = -1;
    int m_written = 0; // payments written since BeginExport
};
