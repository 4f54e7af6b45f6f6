#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

class TDataSet;

// The make-and-model list in its selection mode, registered by the catalogue in the
// composition root. True with the chosen row ("MakeModel No", "Make", "Model", FUEL_TYPE).
class IMakeModelSelection
{
public:
    virtual ~IMakeModelSelection() = default;
    virtual bool SelectMakeModel(QVariantMap& AChosen) = 0;
};

// The insurance questions editor of one group, registered by the insurance screens.
class IGroupInsuranceQuestions
{
public:
    virtual ~IGroupInsuranceQuestions() = default;
    virtual void ShowGroupQuestions(const QString& AGroup) = 0;
};

// The job reports, registered by the report subsystem.
class IVehicleJobReports
{
public:
    virtual ~IVehicleJobReports() = default;
    // Queues the job for the report type (not archived) and prints the queue with preview,
    // marking it printed; raises what fails.
    virtual void PrintJobReport(const QString& AReportType, const QString& AJobNo) = 0;
    // The older report project over the job ("dscVehMain") and its job type's lines
    // ("dscMainDets"), datasets by data connection name; raises what fails.
    virtual void RunJobProject(const QString& AFileName, const QList<QPair<QString, TDataSet*>>& ADatasets) = 0;
};
