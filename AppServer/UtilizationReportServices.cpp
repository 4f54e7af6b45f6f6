/*
 * Computes two utilisation statistics and answers each as one dataset stream. The vehicle one
 * reads the fleet and clips each vehicle's time to the period, then reads the hires that touch the
 * period and adds their minutes and income to the matching vehicle, and last works out
 * percentages, cost and profit. Times stay whole minutes until the rows are written, so clipping
 * and comparing are exact. The account one leaves its rows to AccountStatsRows and supplies only
 * the way a hire's days are counted.
 */
#include "AppServer/UtilizationReportServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/BookingPricingServices.h"
#include "AppServer/ManagementReportServices.h"
#include "AppServer/QueryService.h"
#include "AppServer/ReportSites.h"
#include "AppServer/ServerValues.h"
#include "AppServer/ServiceArgs.h"
#include "AppServer/ServiceRegistry.h"
#include "Pricing/uQuorvelDayCalculator.h"
#include "contracts/UtilizationReportsContract.h"
#include "vcl/Currency.h"
#include "vcl/Rounding.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

namespace UR = UtilizationReportsContract;

const QString UtilizationRight = QStringLiteral("frmFrontScreen.acManagementRunUtilizationReports");

constexpr qint64 MinutesPerDay = 24 * 60;

bool flag(const QVariant& v)
{
    // Flags come as a Boolean or as a number; a number is set when it is not 0, so 1 and -1 both
    // count, and a null reads as not set.
    return v.typeId() == QMetaType::Bool ? v.toBool() : v.toInt() != 0;
}

// A moment in whole minutes since the day serial 0, so that boundaries compare exactly.
qint64 minutesOf(double ADateTime)
{
    // Rounded, not cut: a time is a fraction of a day that a double holds only nearly, so 08:20,
    // which is 500 / 1440, could otherwise come out as 499.
    return qint64(std::llround(ADateTime * MinutesPerDay));
}

qint64 momentOf(const QVariant& ADate, const QVariant& ATime)
{
    // Brings a date column and its time column into the unit of minutesOf, so that hires compare
    // directly with the fleet limits.
    return minutesOf(HireMoment(ADate, ATime).Value());
}

double days(qint64 AMinutes)
{
    // Four decimal places: 1000 minutes are 0.6944 days.
    return SimpleRoundTo(double(AMinutes) / MinutesPerDay, -4);
}

double percentOf(double APart, double AWhole)
{
    // Two decimal places, and 0 when there is nothing to divide by: 15.5 of 31 days are 50.
    return AWhole > 0 ? SimpleRoundTo(APart * 100.0 / AWhole, -2) : 0.0;
}

// AValue × APart / AWhole to the penny, halves away from zero.
Currency share(Currency AValue, qint64 APart, qint64 AWhole)
{
    // A part as long as the whole or longer takes the full amount and no more. A whole of zero or
    // less also gives the full amount, which keeps the division below from meeting a zero.
    if (AWhole <= 0 || APart >= AWhole)
        return AValue;
    // Multiplying before dividing keeps the places an early division would cut: 100 × 1440 / 4320
    // is 33.3333, which rounds to 33.33.
    const Currency exact = AValue * Currency(double(APart)) / Currency(double(AWhole));
    return Currency(SimpleRoundTo(double(exact), -2));
}

QVariant money(Currency AValue)
{
    return QVariant::fromValue(AValue);
}

// One vehicle's running totals. The fleet loop sets identity, limits and daily cost, the hire loop
// adds minutes, days and money, and the last loop turns them into a result row.
struct TVehicleRow
{
    QString Registration, Group, Site, SiteName, Model, Description, CurrentRegNo;
    // The vehicle's time on the fleet inside the period, in minutes.
    qint64 OnFleet = 0, OffFleet = 0, AvailableMinutes = 0;
    int AvailableDays = 0;
    // Out-of-group minutes are a part of the sold minutes, whereas VOR minutes are kept apart from
    // both.
    qint64 SoldMinutes = 0, OutOfGroupMinutes = 0, VORMinutes = 0;
    // With grace-day configurations days sold are the hires' chargeable days.
    int SoldDays = 0, OutOfGroupDays = 0;
    Currency Rental, CDW, Other, CostPerDay;
};

// "VSTATS1" [start, end, sites, include virtual sites, apply grace days, holding cost basis,
// use planned exit]. The period is the whole days from start to end, both included.
QVariant vehicleStats(TServiceContext& ctx, const QVariantList& args)
{
    using A = UR::VehicleStats::Arg;
    const double firstDay = std::floor(DateArg(args, Position(A::Start)).Value());
    const double lastDay = std::floor(DateArg(args, Position(A::End)).Value());
    // The end is the midnight after the last day, so the range is half open: 1 to 31 March ends at
    // 1 April 00:00 and holds 31 × 1440 = 44640 minutes.
    const qint64 from = minutesOf(firstDay), to = minutesOf(lastDay + 1);
    const bool includeVirtual = flag(args.value(Position(A::IncludeVirtualSites)));
    const bool graceDays = flag(args.value(Position(A::ApplyGraceDays)));
    const int basis = args.value(Position(A::HoldingCostBasis)).toInt();
    const bool plannedExit = flag(args.value(Position(A::UsePlannedExit)));
    const TReportSites sites = TReportSites::For(QStringLiteral("v.\"Current Site\""), TextArg(args, Position(A::Sites)));
    if (basis < 1 || basis > 3)
        throw Exception(QStringLiteral("Unknown holding cost basis %1").arg(basis));

    const TResultSet fleet = RunStatement(
        ctx,
        QStringLiteral("select v.\"Registration No\", v.\"Group\", v.\"Current Site\", s.\"Site Name\", s.\"Virtual\", "
                       "v.\"Model\", g.DESCRIPTION, v.CURRENT_REG_NO, v.\"Entry Date\", v.\"Actual Exit Date\", "
                       "v.\"Exit Date\", v.\"Estimated Holding Cost\", g.ESTIMATED_DAILYCOST "
                       "from \"Vehicle\" v left join \"Site Details\" s on s.\"Site ID\" = v.\"Current Site\" "
                       "left join \"Group\" g on g.\"Group\" = v.\"Group\" where ")
            + sites.Sql + QStringLiteral(" order by v.\"Registration No\""),
        sites.Values);
    QList<TVehicleRow> vehicles;
    QHash<QString, int> byRegistration;
    for (const QVariantList& v : fleet.Rows) {
        // The flag comes from the joined site row; a vehicle without one has a null here and stays
        // in.
        if (!includeVirtual && flag(v[4]))
            continue;
        // On the fleet from its entry day to its exit day, both included.
        qint64 onFleet = from, offFleet = to;
        if (!v[8].isNull())
            onFleet = std::max(onFleet, minutesOf(std::floor(NumberOf(v[8]))));
        // A vehicle that has left keeps its actual exit; the planned one stands in only before.
        QVariant exit = v[9];
        if (exit.isNull() && plannedExit)
            exit = v[10];
        // The exit day counts in full, hence the added day: an exit on 10 March ends the vehicle's
        // time at 11 March 00:00. Without an exit it stays on the fleet to the end of the period.
        if (!exit.isNull())
            offFleet = std::min(offFleet, minutesOf(std::floor(NumberOf(exit)) + 1));
        // A vehicle that came after the period or left before it gets no row, and its hires are
        // skipped later because its registration is not in the index.
        if (offFleet <= onFleet)
            continue;
        TVehicleRow row;
        row.Registration = v[0].toString();
        row.Group = v[1].toString();
        row.Site = v[2].toString();
        row.SiteName = v[3].toString();
        row.Model = v[5].toString();
        row.Description = v[6].toString();
        row.CurrentRegNo = v[7].toString();
        row.AvailableMinutes = offFleet - onFleet;
        // Both limits are midnights, so this division leaves no remainder.
        row.AvailableDays = int(row.AvailableMinutes / MinutesPerDay);
        const Currency vehicleCost = MoneyOf(v[11]), groupCost = MoneyOf(v[12]);
        // Basis 1 takes the group's daily cost and 2 the vehicle's own; 3 takes the vehicle's own
        // unless it is null or zero, and then the group's.
        row.CostPerDay = basis == 1 ? groupCost
                         : basis == 2 ? vehicleCost
                                      : (v[11].isNull() || vehicleCost == Currency() ? groupCost : vehicleCost);
        row.OnFleet = onFleet;
        row.OffFleet = offFleet;
        // The index holds a position and not a pointer, since appending can move the rows. The key
        // is trimmed and upper-cased because the hire loop looks registrations up in the same
        // form.
        byRegistration.insert(row.Registration.trimmed().toUpper(), int(vehicles.size()));
        vehicles.append(row);
    }
    // The query picks hires by date alone, so it also brings those that only touch the period; the
    // loop clips them to the minute. There is one row per vehicle of a booking, so a booking with
    // two vehicles comes twice with the same totals.
    const TResultSet hires = RunStatement(
        ctx,
        QStringLiteral(
            "select bv.\"RegistrationNo\", bv.\"PUDate\", bv.\"PUTime\", bv.\"ReturnDate\", bv.\"ReturnTime\", "
            "b.\"Required Group\", b.VOR, bv.VOR, b.\"Rental Total\", b.\"Sub Total\", "
            "(select sum(l.Net) from CHRGLINE l where l.Booking_No = b.\"Booking No\" and l.Item_Ref = 'CDW'), "
            "b.\"Required CO Date\", b.\"Required CO Time\", b.\"Required CI Date\", b.\"Required CI Time\", "
            "b.\"Client No\", b.GRACE_MINUTES, b.USE_GRACE_DAYS "
            "from \"BookVehicle\" bv join \"Booking\" b on b.\"Booking No\" = bv.\"BookingNo\" "
            "where b.\"Status\" not in ('ENQUIRY', 'UNCONFIRMED', 'CANCELLED') "
            "and bv.\"PUDate\" < :to and bv.\"ReturnDate\" >= :from"),
        {QVariant::fromValue(TDateTime(lastDay + 1)), QVariant::fromValue(TDateTime(firstDay))});
    // Declared before the calculator and so destroyed after it, as the calculator is given the
    // plain pointer. Without grace days that pointer is null and the calculator is not called.
    std::unique_ptr<IGraceDayRuleSource> rules;
    if (graceDays)
        rules = NewServerGraceDayRuleSource(ctx);
    TQuorvelDayCalculator calculator(rules.get());
    for (const QVariantList& h : hires.Rows) {
        const auto it = byRegistration.constFind(h[0].toString().trimmed().toUpper());
        if (it == byRegistration.constEnd())
            continue;
        TVehicleRow& vehicle = vehicles[*it];
        // A hire counts inside the vehicle's time on the fleet.
        const qint64 start = std::max(momentOf(h[1], h[2]), vehicle.OnFleet);
        const qint64 end = std::min(momentOf(h[3], h[4]), vehicle.OffFleet);
        // Clipping turns a hire that lies wholly outside the vehicle's time into an empty or
        // negative span.
        if (end <= start)
            continue;
        const qint64 minutes = end - start;
        // The flag of either the booking or its vehicle row is enough. Such time counts neither as
        // sold nor towards income.
        if (flag(h[6]) || flag(h[7])) {
            vehicle.VORMinutes += minutes;
            continue;
        }
        const bool outOfGroup = h[5].toString().trimmed().compare(vehicle.Group.trimmed(), Qt::CaseInsensitive) != 0;
        vehicle.SoldMinutes += minutes;
        if (outOfGroup)
            vehicle.OutOfGroupMinutes += minutes;
        if (graceDays) {
            const QVariant grace = h[16];
            // Days are counted on the clipped times, so they belong to the period and not to the
            // whole hire. A null grace goes in as -1, and the client number is passed only when
            // USE_GRACE_DAYS is -1, else an empty one.
            const int chargeable = calculator.CalculateChargeableDays(
                grace.isNull() ? -1 : grace.toInt(), h[17].toInt() == -1 ? h[15].toString() : QString(),
                TDateTime(double(start) / MinutesPerDay), TDateTime(double(end) / MinutesPerDay));
            vehicle.SoldDays += chargeable;
            if (outOfGroup)
                vehicle.OutOfGroupDays += chargeable;
        }
        // The hire's income in the share of its booking's time that this vehicle spent in the period.
        const qint64 booked = momentOf(h[13], h[14]) - momentOf(h[11], h[12]);
        const Currency rental = MoneyOf(h[8]), total = MoneyOf(h[9]), cdw = MoneyOf(h[10]);
        vehicle.Rental += share(rental, minutes, booked);
        vehicle.CDW += share(cdw, minutes, booked);
        // Other is what the sub total holds beyond rental and CDW, so the three shares together
        // cover the sub total, apart from rounding each to the penny.
        vehicle.Other += share(total - rental - cdw, minutes, booked);
    }

    TResultSet rs;
    rs.Columns = {{QStringLiteral("RegistrationNo"), ftString, 20}, {QStringLiteral("Group"), ftString, 20},
                  {QStringLiteral("Site"), ftString, 20},           {QStringLiteral("AvailableDays"), ftFloat, 0},
                  {QStringLiteral("DaysSold"), ftFloat, 0},         {QStringLiteral("Utilisation"), ftFloat, 0},
                  {QStringLiteral("RentalIncome"), ftCurrency, 0},  {QStringLiteral("CDWIncome"), ftCurrency, 0},
                  {QStringLiteral("OtherIncome"), ftCurrency, 0},   {QStringLiteral("NetIncome"), ftCurrency, 0},
                  {QStringLiteral("CostPerDay"), ftCurrency, 0},    {QStringLiteral("PeriodCost"), ftCurrency, 0},
                  {QStringLiteral("Profit"), ftCurrency, 0},        {QStringLiteral("OGDaysSold"), ftFloat, 0},
                  {QStringLiteral("OGUtilisation"), ftFloat, 0},    {QStringLiteral("VORDays"), ftFloat, 0},
                  {QStringLiteral("VORUtilisation"), ftFloat, 0},   {QStringLiteral("SiteName"), ftString, 50},
                  {QStringLiteral("Model"), ftString, 50},          {QStringLiteral("DESCRIPTION"), ftString, 100},
                  {QStringLiteral("CurrentRegNo"), ftString, 20}};
    for (const TVehicleRow& v : vehicles) {
        const double available = days(v.AvailableMinutes);
        // Sold and out-of-group time switch together to counted days under grace days, while VOR
        // time goes by minutes in both cases.
        const double sold = graceDays ? double(v.SoldDays) : days(v.SoldMinutes);
        const double outOfGroup = graceDays ? double(v.OutOfGroupDays) : days(v.OutOfGroupMinutes);
        const double vor = days(v.VORMinutes);
        const Currency net = v.Rental + v.CDW + v.Other;
        // The cost runs for the vehicle's days in the period whether it was hired or not: 31 days
        // at 10 cost 310, and the profit is the net income less that.
        const Currency cost = v.CostPerDay * Currency(double(v.AvailableDays));
        // The values must keep the order of Columns above, as only their position ties them to a
        // column.
        rs.Rows.append({v.Registration, v.Group, v.Site, available, sold, percentOf(sold, available), money(v.Rental),
                        money(v.CDW), money(v.Other), money(net), money(v.CostPerDay), money(cost), money(net - cost),
                        outOfGroup, percentOf(outOfGroup, available), vor, percentOf(vor, available), v.SiteName,
                        v.Model, v.Description, v.CurrentRegNo});
    }
    return Packed<UR::Reply>({{UR::Reply::Rows, QVariant(ResultSetToStream(rs, true))}});
}

// "ACCOUNTSTATS1" [start, end, sites]: the management reports' account statistics with each
// hire's days counted by its chargeable days under the client's grace-day configurations.
QVariant accountStats(TServiceContext& ctx, const QVariantList& args)
{
    const std::unique_ptr<IGraceDayRuleSource> rules = NewServerGraceDayRuleSource(ctx);
    TQuorvelDayCalculator calculator(rules.get());
    // The lambda borrows the calculator, which in turn works on the rules; both locals live until
    // this call returns. A null or invalid grace goes in as -1, and a hire that does not use grace
    // days passes an empty client number, as in vehicleStats.
    return AccountStatsRows(ctx, args, [&](const TAccountHire& AHire) {
        return calculator.CalculateChargeableDays(AHire.GraceMinutes.isNull() || !AHire.GraceMinutes.isValid()
                                                      ? -1
                                                      : AHire.GraceMinutes.toInt(),
                                                  AHire.UseGraceDays ? AHire.ClientNo : QString(), AHire.Out, AHire.In);
    });
}

} // namespace

void RegisterUtilizationReportServices(TAppServer& AServer)
{
    TServiceRegistry& services = AServer.Services();
    // Both statistics are registered under the same right, so whoever may see one may see the
    // other.
    const TServiceRight right = TServiceRight::Item(UtilizationRight);
    services.Register(UR::VehicleStats::Call, vehicleStats, right);
    services.Register(UR::AccountStats::Call, accountStats, right);
}
