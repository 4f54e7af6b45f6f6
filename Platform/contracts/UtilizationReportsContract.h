#pragma once

#include "contracts/ServiceContract.h"

// "UTILIZATION_REPORTS" (empty version): the statistics of the utilisation reports, each
// answered as one dataset stream at Reply::Rows. Dates are day serials (the day number as a
// double); a site argument is a list of quoted site ids ('A','B'), empty for every site.
namespace UtilizationReportsContract {
enum class Reply { Rows, Count };

// One row per vehicle on the fleet in the period: available days, days sold (also outside the
// vehicle's group), off-road days, income, cost and profit.
namespace VehicleStats {
inline constexpr TServiceFunction Call{"UTILIZATION_REPORTS", "VSTATS1"};
enum class Arg { Start, End, Sites, IncludeVirtualSites, ApplyGraceDays, HoldingCostBasis, UsePlannedExit, Count };
// Where a vehicle's cost per day comes from.
enum class THoldingCostBasis : quint8 { Group = 1, Vehicle = 2, VehicleElseGroup = 3 };
inline QVariantList Args(double AStart, double AEnd, const QString& ASites, bool AIncludeVirtualSites,
                         bool AApplyGraceDays, THoldingCostBasis ABasis, bool AUsePlannedExit)
{
    return Packed<Arg>({{Arg::Start, AStart},
                        {Arg::End, AEnd},
                        {Arg::Sites, ASites},
                        {Arg::IncludeVirtualSites, AIncludeVirtualSites},
                        {Arg::ApplyGraceDays, AApplyGraceDays},
                        {Arg::HoldingCostBasis, QVariant::fromValue(quint8(ABasis))},
                        {Arg::UsePlannedExit, AUsePlannedExit}});
}
// The columns of the reply's rows, which the client's table takes by name.
inline constexpr const char* Columns[] = {
    "RegistrationNo", "Group",      "Site",       "AvailableDays", "DaysSold",      "Utilisation", "RentalIncome",
    "CDWIncome",      "OtherIncome", "NetIncome", "CostPerDay",    "PeriodCost",    "Profit",      "OGDaysSold",
    "OGUtilisation",  "VORDays",    "VORUtilisation", "SiteName",  "Model",         "DESCRIPTION", "CurrentRegNo"};
} // namespace VehicleStats

// One row per hire picked up in the period, its days counted with the client's grace-day
// configurations ("MANAGEMENTREPORTS" "ACCOUNTSTATS1" counts them without).
namespace AccountStats {
inline constexpr TServiceFunction Call{"UTILIZATION_REPORTS", "ACCOUNTSTATS1"};
enum class Arg { Start, End, Sites, Count };
inline QVariantList Args(double AStart, double AEnd, const QString& ASites)
{
    return Packed<Arg>({{Arg::Start, AStart}, {Arg::End, AEnd}, {Arg::Sites, ASites}});
}
// The columns of the reply's rows the client shows (both services answer them).
inline constexpr const char* Columns[] = {
    "INVOICESITE",   "ACCOUNTNO",     "RATE",          "GROUP",       "DELIVERED",       "COLLECTED",
    "GROUP_USED",    "INVOICE_NUMBER", "SOURCE_OF_HIRE", "CO_DATE",    "CO_TIME",         "CI_DATE",
    "CI_TIME",       "PU_DATE",       "PU_TIME",       "RETURN_DATE", "RETURN_TIME",     "IS_CRES",
    "IS_VOR",        "IS_COI",        "DAYSSOLD",      "RENTAL_INCOME", "CDW_INCOME",    "OTHER_INCOME",
    "TOTALINCOME",   "TOTALCOSTOFHIRE", "TOTALPROFIT", "DAILYINCOME", "DAILYCOST",       "DAILYPROFIT",
    "PERIOD_INCOME", "PERIOD_COST",   "PERIOD_PROFIT"};
} // namespace AccountStats
} // namespace UtilizationReportsContract
