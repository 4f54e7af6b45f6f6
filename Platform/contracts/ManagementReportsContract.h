#pragma once

#include "contracts/ServiceContract.h"

// "MANAGEMENTREPORTS" (empty version): the rows of the management reports.
namespace ManagementReportsContract {
// The invoices banked on a day sheet, as one dataset stream.
namespace InvoiceReport {
inline constexpr TServiceFunction Call{"MANAGEMENTREPORTS", "INVOICE"};
enum class Arg { DaySheetRef, Count };
enum class Reply { Invoices, Count };
inline QVariantList Args(const QString& ADaySheetRef)
{
    return Packed<Arg>({{Arg::DaySheetRef, ADaySheetRef}});
}
} // namespace InvoiceReport
} // namespace ManagementReportsContract

// The standard reports: each function answers one dataset stream at Reply::Rows, built for its
// arguments. Dates are day serials ("number") or dates, as each function's arguments say; a site
// is a site id or "All".
namespace ManagementReportsContract {
enum class Reply { Rows, Count };
inline constexpr const char* AllSites = "All";

#define QV_MR_FUNCTION(NS, NAME, ...)                                                                                  \
    namespace NS {                                                                                                     \
    inline constexpr TServiceFunction Call{"MANAGEMENTREPORTS", NAME};                                                 \
    enum class Arg { __VA_ARGS__, Count };                                                                             \
    }

QV_MR_FUNCTION(AccountStats, "ACCOUNTSTATS1", From, To, Site)
QV_MR_FUNCTION(BadRiskClient, "BADRISKCLIENT", ClientName)
QV_MR_FUNCTION(ValueOfContract, "VALUEOFCONTRACT", From, To, InvoiceSite, PickUpSite, OriginatingSite)
QV_MR_FUNCTION(ClientInsuranceExpiry, "CLIENTINSEXP", From, To)
QV_MR_FUNCTION(MaintenanceJobList, "MAINTENANCEJOBLIST", From, To, Registration, JobNo)
QV_MR_FUNCTION(ClientOnStop, "CLIENTONSTOP", ClientName, ClientType)
QV_MR_FUNCTION(VehicleDetails, "GETVEHICLEDETS", CurrentSite, BaseSite, Scope)
QV_MR_FUNCTION(Turnover, "TURNOVER", Site, From, To)
QV_MR_FUNCTION(SiteRevenue, "SITEREVENUE", Site, From, To)
QV_MR_FUNCTION(AccountRevenue, "ACCTREVENUE", From, To)
QV_MR_FUNCTION(MileageSlippage, "MILEAGESLIPPAGE", From, To, Site)
QV_MR_FUNCTION(InvoiceActivity, "INVOICEACTIVITY", Site, From, To, Posted)
QV_MR_FUNCTION(ClientDetails, "CLIENTDET", NameStart)
QV_MR_FUNCTION(ChargeReport, "CHARGEREPORT", From, To, Site)
QV_MR_FUNCTION(BookingAnalysis, "BOOKINGANALYSIS", From, To, Site, CResOnly, UserName, AccountNo)
QV_MR_FUNCTION(MIReport, "MI_REPORT", From, To, AccountNo)
QV_MR_FUNCTION(EU4Report, "EU4_REPORT", From, To)
QV_MR_FUNCTION(VehicleTravelledMiles, "VEHICLE_TRAVELLED_MILES", From, To, Site, ExcludeVOR)
#undef QV_MR_FUNCTION

// Scope of GETVEHICLEDETS.
inline constexpr int ScopeWithOffFleet = 2;
inline constexpr int ScopeOnFleet = 0;

// The rate grid of one charge group and rate: no array when there is no such tariff.
namespace TariffDetails {
inline constexpr TServiceFunction Call{"MANAGEMENTREPORTS", "GETTARIFFDETS"};
enum class Arg { Group, Rate, Count };
enum class Reply { Grid, Periods, TemplateRef, Count };
// The grid's columns before the first period column.
inline constexpr int FirstPeriodColumn = 4;
} // namespace TariffDetails

// The functions of the standard reports, for the contract tests.
inline const TServiceFunction StandardReportFunctions[] = {
    AccountStats::Call,    BadRiskClient::Call,   ValueOfContract::Call,  ClientInsuranceExpiry::Call,
    MaintenanceJobList::Call, ClientOnStop::Call, VehicleDetails::Call,   Turnover::Call,
    SiteRevenue::Call,     AccountRevenue::Call,  MileageSlippage::Call,  InvoiceActivity::Call,
    ClientDetails::Call,   ChargeReport::Call,    BookingAnalysis::Call,  MIReport::Call,
    EU4Report::Call,       VehicleTravelledMiles::Call, TariffDetails::Call,
};
} // namespace ManagementReportsContract
