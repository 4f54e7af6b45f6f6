#pragma once

#include "ui/Forms.h"

#include <QString>

#include <memory>
#include <vector>

class QListWidget;
class QPushButton;

// One template of the chooser: its application name and its file.
class TSQLExportTemplateItem
{
public:
    QString Name;
    QString Path;
};

// Lists the export templates of the SQL templates folder that carry a section query.
class TfrmBrowseSQLExportTemplates : public TForm
{
    Q_OBJECT
public:
    explicit TfrmBrowseSQLExportTemplates(QWidget* AParent = nullptr);
    ~TfrmBrowseSQLExportTemplates() override;

    // The templates of the folder with a "datasourcesql" in a section; a file that does not
    // load is left out.
    void Refresh(const QString& AFolder);
    const std::vector<std::unique_ptr<TSQLExportTemplateItem>>& Items() const { return m_items; }
    // The configured folder, else the program's folder.
    static QString TemplatesFolder();

    QListWidget* lbxSQLExportTemplates;
    QPushButton* btnExport;
    QPushButton* btnClose;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void ExportSelected();

    std::vector<std::unique_ptr<TSQLExportTemplateItem>> m_items;
};

void ShowBrowseSQLExportTemplates();
