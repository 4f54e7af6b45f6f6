#pragma once

#include <QString>

class TDataSet;

// The vehicle list report, run by the reports subsystem and registered in the composition root.
class IVehicleListReport
{
public:
    virtual ~IVehicleListReport() = default;
    // Loads the project file, runs the named report ("rptSummary" or "rptVehicleList") over
    // the vehicles and closes the project.
    virtual void RunVehicleListReport(const QString& AProjectFile, const QString& AReportName, TDataSet* AVehicles) = 0;
};
