#pragma once

#include "AccountingInterface/uFinancialComponentPostingController.h"

#include <QString>

#include <memory>

class TExportTemplate;
class TOberlaunExportManager;
class TPostingExportInfoItem;

// Runs one export template whose sections carry their own SQL: header, the detail rows of its
// query, footer; then copies the file to the SQL export folder and writes the posting log.
class TSQLPostingController : public TFinancialComponentPostingController
{
    Q_OBJECT
public:
    TSQLPostingController(TComponent* AOwner, TPostingConfiguration* AConfiguration);
    ~TSQLPostingController() override;

    void GetContextName(QString& AName) override { AName = QStringLiteral("SQLExport"); }

    void SetTemplatePath(const QString& APath) { m_templatePath = APath; }
    QString TemplatePath() const { return m_templatePath; }
    // Loaded on first use, with the export manager and its work folder.
    TExportTemplate* GetTemplate();
    // False when the confirmation was not answered OK.
    bool RunExport();

    int RecordCount = 0;
    // The run's error text, empty after a run without one.
    QString ErrorText;

private:
    void ExportSections();

    QString m_templatePath;
    std::unique_ptr<TOberlaunExportManager> m_exportManager;
    TExportTemplate* m_template = nullptr;
    TPostingExportInfoItem* m_infoItem = nullptr;
};
