#pragma once

#include "Common/qmExceptions.h"
#include "Source/security/UfrmQuorvelForm.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TfrxkbmMWReportClient;

VCL_DECLARE_EXCEPTION(EfrmQuorvelReportViewerkbmMWClientMain, Exception)

// One node of the report tree: a folder or a report.
struct TReportNode
{
    bool IsReport = false;
    QString NodeCaption;
    QString ReportPath;
    QString NodeDescription;
    TReportNode* Parent = nullptr;
    QTreeWidgetItem* TreeNode = nullptr;
};

// The report browser: the server's reports in a tree of their folders, each shown or saved
// as PDF; it also runs named reports for the rest of the program.
class TfrmQuorvelReportViewerkbmMWClientMain : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmQuorvelReportViewerkbmMWClientMain(QWidget* AParent = nullptr);
    ~TfrmQuorvelReportViewerkbmMWClientMain() override;

    // "Parameter arrays lengths do not match." before any request; "Unable to open report : "
    // and the report's errors when it could not be prepared.
    void RunReport(const QString& AReportName, const QStringList& AVariableNames, const QStringList& AVariableValues,
                   const QString& AEmailRecipient);
    // True when the server answered without errors.
    bool LoadReportList();
    const QList<TReportNode*>& Nodes() const { return m_nodes; }
    TReportNode* SelectedNode() const;

    QTreeWidget* tvReports;
    QPlainTextEdit* mmDescription;
    QPushButton* btnShowReport;
    QPushButton* btnExportPDF;
    QPushButton* btnClose;
    QLabel* lblVersion;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    std::unique_ptr<TfrxkbmMWReportClient> NewReportClient() const;
    TReportNode* FolderNode(TReportNode* AParent, const QString& ACaption);
    TReportNode* AddNode(TReportNode* AParent, bool AIsReport, const QString& ACaption, const QString& APath,
                         const QString& ADescription);
    void ClearNodes();
    void SelectionChanged();
    void ShowReportClick();
    void ExportToPdfClick();

    QList<TReportNode*> m_nodes;
    bool m_shownOnce = false;
};
