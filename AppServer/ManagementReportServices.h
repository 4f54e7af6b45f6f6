#pragma once

#include "vcl/DateTime.h"

#include <QString>
#include <QVariant>

#include <functional>

class TAppServer;
struct TServiceContext;

// "MANAGEMENTREPORTS": the rows of the standard reports, one dataset stream per call, and
// "GETTARIFFDETS", the rate grid of a charge group and rate (Platform/contracts/
// ManagementReportsContract.h). Every argument is bound, never written into a statement; a site
// of "All" means every site. "INVOICE" of the same service stays with the day sheets.
void RegisterManagementReportServices(TAppServer& AServer);

// A hire of the account statistics as its days are counted: the client, the booking's grace
// minutes (null when none) and whether its client's grace-day configurations apply, and the
// required pick-up and return.
struct TAccountHire
{
    QString ClientNo;
    QVariant GraceMinutes;
    bool UseGraceDays = false;
    TDateTime Out, In;
};
using TAccountHireDays = std::function<int(const TAccountHire&)>;
// A date column with its "hh:nn" time column as one moment; the day's start when the time is
// not one.
TDateTime HireMoment(const QVariant& ADate, const QVariant& ATime);
// Whole days from the pick-up's day to the return's, at least one.
int PlainHireDays(const TAccountHire& AHire);
// "ACCOUNTSTATS1" [from, to, sites]: one row per hire picked up in the period at the invoice
// sites given (a site id, "All", or a quoted list), with its days counted by ADays.
QVariant AccountStatsRows(TServiceContext& ctx, const QVariantList& args, const TAccountHireDays& ADays);
