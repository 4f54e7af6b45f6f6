#pragma once

#include "Source/uimanagers/uQuorvelUIManager.h"

#include <QString>
#include <QStringList>

VCL_DECLARE_EXCEPTION(EReportUIManager, EQuorvelUIManager)

// How the rest of the program reaches the report server: the report browser, and a named
// report run with its variables.
class TReportUIManager : public TQuorvelUIManagerOf<TReportUIManager, EReportUIManager>
{
    Q_OBJECT
public:
    explicit TReportUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}

    void ShowReportViewer();
    // Runs through a browser window that is never shown; see RunReport.
    void RunServerReport(const QString& AReportName, const QStringList& AVariableNames,
                         const QStringList& AVariableValues, const QString& AEmailRecipient);
};

TReportUIManager* ReportUIManager();
