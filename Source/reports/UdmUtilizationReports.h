#pragma once

#include "ClientCommon/UdmBaseDataClass.h"
#include "vcl/DateTime.h"

#include <functional>

class TkbmMemTable;
class TRaveSystem;
struct TReportInputs;

// The utilisation reports: the server's vehicle and account statistics of a period in two
// memory tables, filtered by group, printed through the program's layouts "VehStats1….rav"
// (over RvDataSetConnection1) and "AStats1.rav" (over dscAStats).
class TdmUtilizationReports : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TdmUtilizationReports(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmUtilizationReports() override;

    TkbmMemTable *mtFleetStats1, *memAStats;
    // The data module's own report system: a report opens straight in its preview.
    TRaveSystem* RvSystem1;
    // How a layout is run (RvSystem1's preview by default). Replaceable (tests).
    using TOutput = std::function<void(const QString& AProjectFile, const TReportInputs& AInputs)>;
    TOutput Output;

    // ASites: the site selector's value (quoted ids), "All" or empty for every site.
    // AHoldingCostBasis: 1 group, 2 vehicle, 3 vehicle when filled in else group.
    void GenerateVehicleStats(TDateTime AStart, TDateTime AEnd, const QString& ASites, bool AIncludeVirtualSites,
                              bool AApplyGraceDays, int AHoldingCostBasis, bool AUsePlannedExit);
    // With grace-day configurations from "UTILIZATION_REPORTS", without from "MANAGEMENTREPORTS".
    void GenerateAccountStats(TDateTime AStart, TDateTime AEnd, const QString& ASites, bool AApplyGraceDays);
    // Only the rows of a group (the whole table for an empty text).
    void FilterFleetStatsByGroup(const QString& AGroup);

    void RunVehicleProfitReport(TDateTime AStart, TDateTime AEnd);
    void RunVehicleProfitSummaryReport(TDateTime AStart, TDateTime AEnd);
    void RunFleetSummaryReport(TDateTime AStart, TDateTime AEnd);
    void RunVehicleProfitByModelReport(TDateTime AStart, TDateTime AEnd);
    void RunModelSummaryReport(TDateTime AStart, TDateTime AEnd);
    void RunVehicleProfitByGroupReport(TDateTime AStart, TDateTime AEnd);
    void RunGroupSummaryReport(TDateTime AStart, TDateTime AEnd);
    void RunAccountStatsReport(const QString& ASites, TDateTime AStart, TDateTime AEnd);

    // The whole days from start to end, both included, as text.
    static QString PeriodDays(TDateTime AStart, TDateTime AEnd);

private:
    QVariant Call(const struct TServiceFunction& AFunction, const QVariantList& AArgs);
    void RunVehicleReport(const QString& ASort, const QString& AProjectFile, TDateTime AStart, TDateTime AEnd);
};
