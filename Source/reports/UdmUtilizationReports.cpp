#include "Source/reports/UdmUtilizationReports.h"

#include "ClientCommon/uRaveSystem.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "Source/reports/UdmStandardReports.h"
#include "contracts/ManagementReportsContract.h"
#include "contracts/UtilizationReportsContract.h"
#include "memtable/kbmMemTable.h"
#include "report/ReportInputs.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"
#include "vcl/StrUtils.h"

#include <cmath>

namespace {

namespace UR = UtilizationReportsContract;

// Columns as name, type, size.
struct TColumn
{
    const char* Name;
    TFieldType Type;
    int Size;
};

TkbmMemTable* NewTable(TComponent* AOwner, const char* AName, std::initializer_list<TColumn> AColumns)
{
    auto* t = new TkbmMemTable(AOwner);
    t->setObjectName(QLatin1String(AName));
    t->SetEnableVersioning(false);
    for (const TColumn& c : AColumns)
        t->FieldDefs().Add(QLatin1String(c.Name), c.Type, c.Size);
    // The reply's columns are copied into these by name.
    t->setProperty("declaredColumns", true);
    return t;
}

double Day(TDateTime ADate)
{
    return std::floor(ADate.Value());
}

QString SitesArgument(const QString& ASites)
{
    return ASites.trimmed().compare(QLatin1String("All"), Qt::CaseInsensitive) == 0 ? QString() : ASites;
}

} // namespace

TdmUtilizationReports::TdmUtilizationReports(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient)
{
    setObjectName(QStringLiteral("dmUtilizationReports"));
    // Site, group, rate and invoice columns are as wide as the server's.
    mtFleetStats1 = NewTable(this, "mtFleetStats1",
                             {{"RegistrationNo", ftString, 20}, {"Group", ftString, 20},     {"Site", ftString, 20},
                              {"AvailableDays", ftFloat, 0},    {"DaysSold", ftFloat, 0},     {"Utilisation", ftFloat, 0},
                              {"RentalIncome", ftCurrency, 0},  {"CDWIncome", ftCurrency, 0}, {"OtherIncome", ftCurrency, 0},
                              {"NetIncome", ftCurrency, 0},     {"CostPerDay", ftCurrency, 0}, {"PeriodCost", ftCurrency, 0},
                              {"Profit", ftCurrency, 0},        {"OGDaysSold", ftFloat, 0},   {"OGUtilisation", ftFloat, 0},
                              {"VORDays", ftFloat, 0},          {"VORUtilisation", ftFloat, 0}, {"SiteName", ftString, 50},
                              {"Model", ftString, 50},          {"DESCRIPTION", ftString, 100}, {"CurrentRegNo", ftString, 20}});
    memAStats = NewTable(this, "memAStats",
                         {{"INVOICESITE", ftString, 20},    {"ACCOUNTNO", ftString, 9},      {"RATE", ftString, 60},
                          {"GROUP", ftString, 20},          {"DELIVERED", ftBoolean, 0},     {"COLLECTED", ftBoolean, 0},
                          {"GROUP_USED", ftString, 20},     {"INVOICE_NUMBER", ftString, 30}, {"SOURCE_OF_HIRE", ftString, 20},
                          {"CO_DATE", ftDateTime, 0},       {"CO_TIME", ftDateTime, 0},      {"CI_DATE", ftDateTime, 0},
                          {"CI_TIME", ftDate, 0},           {"PU_DATE", ftDateTime, 0},      {"PU_TIME", ftDateTime, 0},
                          {"RETURN_DATE", ftDateTime, 0},   {"RETURN_TIME", ftDateTime, 0},  {"IS_CRES", ftBoolean, 0},
                          {"IS_VOR", ftBoolean, 0},         {"IS_COI", ftBoolean, 0},        {"DAYSSOLD", ftFloat, 0},
                          {"RENTAL_INCOME", ftCurrency, 0}, {"CDW_INCOME", ftCurrency, 0},   {"OTHER_INCOME", ftCurrency, 0},
                          {"TOTALINCOME", ftCurrency, 0},   {"TOTALCOSTOFHIRE", ftCurrency, 0}, {"TOTALPROFIT", ftCurrency, 0},
                          {"DAILYINCOME", ftCurrency, 0},   {"DAILYCOST", ftCurrency, 0},    {"DAILYPROFIT", ftCurrency, 0},
                          {"PERIOD_INCOME", ftCurrency, 0}, {"PERIOD_COST", ftCurrency, 0},  {"PERIOD_PROFIT", ftCurrency, 0}});
    RvSystem1 = new TRaveSystem(this);
    RvSystem1->setObjectName(QStringLiteral("RvSystem1"));
    RvSystem1->AllowSetup = false;
    Output = [this](const QString& AProjectFile, const TReportInputs& AInputs) {
        RvSystem1->PreviewReport(AProjectFile, QString(), AInputs);
    };
}

TdmUtilizationReports::~TdmUtilizationReports() = default;

QVariant TdmUtilizationReports::Call(const TServiceFunction& AFunction, const QVariantList& AArgs)
{
    TQuorvelServiceHelper helper;
    const QVariant reply = helper.Call(AFunction, AArgs);
    if (reply.typeId() != QMetaType::QVariantList)
        throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (Array)")
                                        .arg(QString::fromLatin1(reply.typeName())));
    return reply;
}

void TdmUtilizationReports::GenerateVehicleStats(TDateTime AStart, TDateTime AEnd, const QString& ASites,
                                                 bool AIncludeVirtualSites, bool AApplyGraceDays,
                                                 int AHoldingCostBasis, bool AUsePlannedExit)
{
    const QVariant reply = Call(UR::VehicleStats::Call,
                                UR::VehicleStats::Args(Day(AStart), Day(AEnd), SitesArgument(ASites), AIncludeVirtualSites,
                                                       AApplyGraceDays,
                                                       UR::VehicleStats::THoldingCostBasis(AHoldingCostBasis),
                                                       AUsePlannedExit));
    // The group filter stays as the user typed it.
    const QString filter = mtFleetStats1->Filter();
    const bool filtered = mtFleetStats1->Filtered();
    TdmStandardReports::LoadElement(mtFleetStats1, At(reply.toList(), UR::Reply::Rows));
    mtFleetStats1->SetFilter(filter);
    mtFleetStats1->SetFiltered(filtered);
    mtFleetStats1->SortOn(QStringLiteral("Site;Group;RegistrationNo"));
    mtFleetStats1->First();
}

void TdmUtilizationReports::GenerateAccountStats(TDateTime AStart, TDateTime AEnd, const QString& ASites,
                                                 bool AApplyGraceDays)
{
    const QVariantList args{Day(AStart), Day(AEnd), SitesArgument(ASites)};
    const QVariant reply = Call(AApplyGraceDays ? UR::AccountStats::Call : ManagementReportsContract::AccountStats::Call, args);
    TdmStandardReports::LoadElement(memAStats, At(reply.toList(), UR::Reply::Rows));
    memAStats->SortOn(QStringLiteral("ACCOUNTNO"));
    memAStats->First();
}

void TdmUtilizationReports::FilterFleetStatsByGroup(const QString& AGroup)
{
    if (mtFleetStats1->Active())
        mtFleetStats1->SetFiltered(false);
    mtFleetStats1->SetFilter(QString());
    if (AGroup.isEmpty())
        return;
    mtFleetStats1->SetFilter(QStringLiteral("Group = ") + QuotedStr(AGroup));
    mtFleetStats1->SetFiltered(true);
}

QString TdmUtilizationReports::PeriodDays(TDateTime AStart, TDateTime AEnd)
{
    return QString::number(qint64(Day(AEnd)) - qint64(Day(AStart)) + 1);
}

void TdmUtilizationReports::RunVehicleReport(const QString& ASort, const QString& AProjectFile, TDateTime AStart,
                                             TDateTime AEnd)
{
    mtFleetStats1->SortOn(ASort);
    TReportInputs inputs;
    inputs.AddDataSet(QStringLiteral("RvDataSetConnection1"), mtFleetStats1);
    inputs.Parameters = {{QStringLiteral("rpStartDate"), DateToStr(AStart)},
                         {QStringLiteral("rpEndDate"), DateToStr(AEnd)},
                         {QStringLiteral("rpPeriodDays"), PeriodDays(AStart, AEnd)}};
    Output(AProjectFile, inputs);
}

void TdmUtilizationReports::RunVehicleProfitReport(TDateTime AStart, TDateTime AEnd)
{
    RunVehicleReport(QStringLiteral("Site;Group"), QStringLiteral("VehStats1.rav"), AStart, AEnd);
}

void TdmUtilizationReports::RunVehicleProfitSummaryReport(TDateTime AStart, TDateTime AEnd)
{
    RunVehicleReport(QStringLiteral("Site;Group"), QStringLiteral("VehStats1_Summary.rav"), AStart, AEnd);
}

void TdmUtilizationReports::RunFleetSummaryReport(TDateTime AStart, TDateTime AEnd)
{
    // Read from the program's layouts like the others, not from the working directory.
    RunVehicleReport(QStringLiteral("Group"), QStringLiteral("VehStats1_FleetSummary.rav"), AStart, AEnd);
}

void TdmUtilizationReports::RunVehicleProfitByModelReport(TDateTime AStart, TDateTime AEnd)
{
    RunVehicleReport(QStringLiteral("Site;Model"), QStringLiteral("VehStats1_ByModel.rav"), AStart, AEnd);
}

void TdmUtilizationReports::RunModelSummaryReport(TDateTime AStart, TDateTime AEnd)
{
    RunVehicleReport(QStringLiteral("Site;Model"), QStringLiteral("VehStats1_ByModelSummary.rav"), AStart, AEnd);
}

void TdmUtilizationReports::RunVehicleProfitByGroupReport(TDateTime AStart, TDateTime AEnd)
{
    RunVehicleReport(QStringLiteral("Group;Site;RegistrationNo"), QStringLiteral("VehStats1_ByGrp.rav"), AStart, AEnd);
}

void TdmUtilizationReports::RunGroupSummaryReport(TDateTime AStart, TDateTime AEnd)
{
    RunVehicleReport(QStringLiteral("Group;Site;RegistrationNo"), QStringLiteral("VehStats1_ByGrpSummary.rav"), AStart,
                     AEnd);
}

void TdmUtilizationReports::RunAccountStatsReport(const QString& ASites, TDateTime AStart, TDateTime AEnd)
{
    const QString sites = SitesArgument(ASites);
    TReportInputs inputs;
    inputs.AddDataSet(QStringLiteral("dscAStats"), memAStats);
    inputs.Parameters = {{QStringLiteral("pStartDate"), DateToStr(AStart)},
                         {QStringLiteral("pEndDate"), DateToStr(AEnd)},
                         {QStringLiteral("pSiteID"), sites.isEmpty() ? QStringLiteral("All Sites")
                                                                     : QStringLiteral("Site ")
                                                                           + TframeQuorvelCriteriaMultiSelector::DisplayText(sites)}};
    Output(QStringLiteral("AStats1.rav"), inputs);
}
