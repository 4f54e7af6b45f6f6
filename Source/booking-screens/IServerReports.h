#pragma once

#include <QString>
#include <QStringList>

// The report server's viewer of the reports subsystem: a named server report run with its
// variables. Registered in the composition root by that subsystem; until then the screens
// offer no server report.
class IServerReports
{
public:
    virtual ~IServerReports() = default;
    virtual void RunServerReport(const QString& AReportName, const QStringList& AVariableNames,
                                 const QStringList& AVariableValues) = 0;
};
