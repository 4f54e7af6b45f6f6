/*
 * Opens the report server's viewer, either modally for the user or unshown to run one named
 * report; each call builds its own viewer on the stack.
 */
#include "Source/reports/uReportUIManager.h"

#include "Source/reports/UfrmQuorvelReportViewerkbmMWClientMain.h"
#include "ui/Dialogs.h"

void TReportUIManager::ShowReportViewer()
{
    TfrmQuorvelReportViewerkbmMWClientMain viewer;
    DialogPresenter().ShowModalForm(viewer);
}

void TReportUIManager::RunServerReport(const QString& AReportName, const QStringList& AVariableNames,
                                       const QStringList& AVariableValues, const QString& AEmailRecipient)
{
    TfrmQuorvelReportViewerkbmMWClientMain viewer;
    // The viewer is destroyed as soon as this returns.
    viewer.RunReport(AReportName, AVariableNames, AVariableValues, AEmailRecipient);
}

TReportUIManager* ReportUIManager()
{
    return TReportUIManager::GetInstance();
}
