/*
 * Answers the management reports: a handler reads its arguments, runs one or more SQL statements
 * and returns the rows packed as a dataset stream. The small helpers at the top turn arguments
 * into trimmed texts, whole days and bound values, and build the conditions that go with those
 * values. Some reports add columns worked out row by row, such as days, cost and profit.
 * Registration at the end ties each handler to its call and to the right a user needs. Statement
 * text and value list are built apart, so the order of the values has to follow the names in the
 * statement.
 */
#include "AppServer/ManagementReportServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/QueryService.h"
#include "AppServer/ReportSites.h"
#include "AppServer/ServerValues.h"
#include "AppServer/ServiceArgs.h"
#include "AppServer/ServiceRegistry.h"
#include "contracts/ManagementReportsContract.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/DateTimeFormat.h"

#include <QDateTime>
#include <QHash>

#include <cmath>

namespace {

namespace MR = ManagementReportsContract;

// Guards the reports registered below; the account statistics accept the utilisation right as an
// alternative.
const QString ReportsRight = QStringLiteral("frmFrontScreen.acManagementRunStandardReports");
// The utilisation reports read the account statistics without grace days too.
const QString UtilizationReportsRight = QStringLiteral("frmFrontScreen.acManagementRunUtilizationReports");

template <typename Arg>
QString text(const QVariantList& args, Arg a)
{
    // Trimmed, so that an argument of blanks counts as empty and thus as "no restriction" where a
    // report allows that.
    return TextArg(args, Position(a)).trimmed();
}

template <typename Arg>
TDateTime day(const QVariantList& args, Arg a)
{
    // The time of day is cut off, so that periods start at midnight and adding 1 gives the start
    // of the next day.
    return DateArg(args, Position(a)).DatePart();
}

template <typename Arg>
bool flag(const QVariantList& args, Arg a)
{
    // Accepts a Boolean or a number, where any value but 0 is true, -1 included. A missing
    // argument reads as an invalid variant and gives false.
    const QVariant v = args.value(Position(a));
    return v.typeId() == QMetaType::Bool ? v.toBool() : v.toInt() != 0;
}

QVariant date(TDateTime d)
{
    return QVariant::fromValue(d);
}

// The whole days from .. to as the bound values :from and :to (the day after the last).
template <typename Arg>
QVariantList period(const QVariantList& args)
{
    // A half-open range: for the 1st to the 31st the bounds are the 1st and the day after the
    // 31st, compared with >= and <. Hires with a time of day on the last day are thus counted.
    // Statements that use it must name :from before :to, and before the names of values appended
    // later.
    return {date(day(args, Arg::From)), date(day(args, Arg::To) + 1)};
}

bool allSites(const QString& ASite)
{
    // An empty text also means no restriction. The same test serves client names, registrations
    // and job numbers in the reports below.
    return ASite.isEmpty() || ASite.compare(QLatin1String(MR::AllSites), Qt::CaseInsensitive) == 0;
}

// "(:all = 1 or COLUMN = :value)": the site choice as bound values.
QString siteCondition(const QString& AColumn, const QString& AName)
{
    // AName becomes part of two parameter names, so it must differ between conditions of one
    // statement: "inv" gives :inv_all and :inv. AColumn is put into the SQL as it stands and has
    // to be quoted by the caller. The matching values come from siteValues.
    return QStringLiteral("(:%1_all = 1 or %2 = :%1)").arg(AName, AColumn);
}

QVariantList siteValues(const QString& ASite)
{
    // The flag comes first and the site second, in the order in which siteCondition names them.
    // With the flag at 1 the condition holds whatever the second value is, but that value must
    // still be supplied.
    return {allSites(ASite) ? 1 : 0, ASite};
}

// A LIKE pattern of a text the user typed: "*" stands for any text, as "%" does; "_" and the
// escape character are literal.
QString likePattern(const QString& AText, bool APrefix)
{
    // "AB_1*" becomes "AB\_1%", and APrefix adds one more "%" at the end. The statement must carry
    // escape '\', or the backslashes would be matched as text on some databases. An empty text
    // with APrefix gives "%", which fits every name that is not null.
    QString p;
    for (const QChar c : AText) {
        if (c == u'\\' || c == u'_')
            p += u'\\';
        p += c == u'*' ? u'%' : c;
    }
    return APrefix ? p + u'%' : p;
}

QVariant reply(const TResultSet& rs)
{
    return Packed<MR::Reply>({{MR::Reply::Rows, QVariant(ResultSetToStream(rs, true))}});
}

QVariant run(TServiceContext& ctx, const QString& sql, const QVariantList& values)
{
    return reply(RunStatement(ctx, sql, values));
}

int columnOf(const TResultSet& rs, const QString& AName)
{
    // Compares without regard to case, as databases may change the case of unquoted names. It
    // gives -1 for a name not found, and callers use the result as an index at once, so a name
    // looked up has to be among the selected columns.
    for (int i = 0; i < rs.Columns.size(); ++i)
        if (rs.Columns[i].Name.compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant money(Currency AValue)
{
    return QVariant::fromValue(AValue);
}

// Whole days of a hire, at least one.
int hireDays(const QVariant& AOut, const QVariant& AIn)
{
    // Only the dates count: out on day 10 at 23:00 and back on day 11 at 01:00 is one day, day 10
    // to day 13 is three. A return on the same day, or before the pick-up, counts as one, so a
    // division by the result is always defined.
    const double days = std::floor(NumberOf(AIn)) - std::floor(NumberOf(AOut));
    return days < 1 ? 1 : int(days);
}

// Shared tail of several booking statements, with the aliases b, bv and c. Joining the vehicle row
// with SeqNo 1 alone keeps a booking with several vehicles to one row; a booking without that row
// is left out. It already holds the where, so callers go on with " and ". AccountStatsRows,
// siteRevenue and chargeReport write out the same status and date conditions, so a change here has
// to be made there as well.
const QString BookingsOfPeriod = QStringLiteral(
    "from \"Booking\" b join \"BookVehicle\" bv on bv.\"BookingNo\" = b.\"Booking No\" and bv.\"SeqNo\" = 1 "
    "left join \"Client\" c on c.\"Client No\" = b.\"Client No\" "
    "where b.\"Status\" <> 'ENQUIRY' and b.\"Status\" <> 'CANCELLED' "
    "and b.\"Required CO Date\" >= :from and b.\"Required CO Date\" < :to ");

} // namespace

// Joins a date column and a time text into one moment. The date loses its own time part and the
// time its whole days: 45000.25 with "12:00" gives 45000.5. A blank or unreadable time gives
// midnight of the date.
TDateTime HireMoment(const QVariant& ADate, const QVariant& ATime)
{
    TDateTime time;
    const double day = std::floor(NumberOf(ADate));
    return TryStrToTime(ATime.toString().trimmed(), time) ? TDateTime(day + std::fmod(time.Value(), 1.0))
                                                           : TDateTime(day);
}

int PlainHireDays(const TAccountHire& AHire)
{
    // The times in Out and In have no effect here, as hireDays compares whole days.
    // AccountStatsRows can be given another rule that does use them and the grace fields.
    return hireDays(QVariant::fromValue(AHire.Out), QVariant::fromValue(AHire.In));
}

// Builds the account statistics with the day count left to ADays, so that callers can share the
// statement and the sums while counting days differently. The statement fetches one row per
// booking; the loop then works out its money columns, and the two columns that served the day
// count alone are removed before the reply.
QVariant AccountStatsRows(TServiceContext& ctx, const QVariantList& args, const TAccountHireDays& ADays)
{
    using A = MR::AccountStats::Arg;
    const TReportSites sites = TReportSites::For(QStringLiteral("b.\"InvoiceSite\""), TextArg(args, Position(A::Site)));
    TResultSet rs = RunStatement(
        ctx,
        QStringLiteral(
            "select b.\"InvoiceSite\" as INVOICESITE, c.\"Account No\" as ACCOUNTNO, c.\"Name\" as ACCNAME, "
            "b.\"Required Rate\" as RATE, b.\"Required Group\" as \"GROUP\", bv.\"Delivery\" as DELIVERED, "
            "bv.\"Collection\" as COLLECTED, v.\"Group\" as GROUP_USED, b.FINAL_INVOICE_NO as INVOICE_NUMBER, "
            "b.\"Source Abrev\" as SOURCE_OF_HIRE, bv.\"PUDate\" as CO_DATE, bv.\"PUTime\" as CO_TIME, "
            "bv.\"ReturnDate\" as CI_DATE, bv.\"ReturnTime\" as CI_TIME, b.\"Required CO Date\" as PU_DATE, "
            "b.\"Required CO Time\" as PU_TIME, b.\"Required CI Date\" as RETURN_DATE, "
            "b.\"Required CI Time\" as RETURN_TIME, b.\"CResBooking\" as IS_CRES, b.VOR as IS_VOR, "
            "b.\"Rental Total\" as RENTAL_INCOME, "
            "(select sum(l.Net) from CHRGLINE l where l.Booking_No = b.\"Booking No\" and l.Item_Ref = 'CDW') "
            "as CDW_INCOME, b.\"Sub Total\" as TOTALINCOME, g.ESTIMATED_DAILYCOST as DAILYCOST, "
            "b.\"Booking No\" as BOOKINGNO, b.\"Client No\" as CLIENTNO, s.\"Description\" as SOURCE_OF_HIRE_DESC, "
            "b.GRACE_MINUTES as GRACE_MINUTES, b.USE_GRACE_DAYS as USE_GRACE_DAYS "
            "from \"Booking\" b join \"BookVehicle\" bv on bv.\"BookingNo\" = b.\"Booking No\" and bv.\"SeqNo\" = 1 "
            "left join \"Client\" c on c.\"Client No\" = b.\"Client No\" "
            "left join \"Vehicle\" v on v.\"Registration No\" = bv.\"RegistrationNo\" "
            "left join \"Group\" g on g.\"Group\" = b.\"Required Group\" "
            "left join \"Source\" s on s.\"Source Abrev\" = b.\"Source Abrev\" "
            "where b.\"Status\" <> 'ENQUIRY' and b.\"Status\" <> 'CANCELLED' "
            "and b.\"Required CO Date\" >= :from and b.\"Required CO Date\" < :to and ")
            + sites.Sql + QStringLiteral(" order by b.\"Booking No\""),
        period<A>(args) + sites.Values);
    // Days, cost and profit per hire; the period's figures are the hire's (it counts in the
    // period of its pick-up).
    const int out = columnOf(rs, QStringLiteral("PU_DATE")), in = columnOf(rs, QStringLiteral("RETURN_DATE"));
    // The positions are looked up before columns are added or removed. The new ones go on at the
    // end, so these indexes hold until the grace columns are taken out.
    const int outTime = columnOf(rs, QStringLiteral("PU_TIME")), inTime = columnOf(rs, QStringLiteral("RETURN_TIME"));
    const int client = columnOf(rs, QStringLiteral("CLIENTNO"));
    const int grace = columnOf(rs, QStringLiteral("GRACE_MINUTES")), useGrace = columnOf(rs, QStringLiteral("USE_GRACE_DAYS"));
    const int rental = columnOf(rs, QStringLiteral("RENTAL_INCOME")), cdw = columnOf(rs, QStringLiteral("CDW_INCOME"));
    const int total = columnOf(rs, QStringLiteral("TOTALINCOME")), dailyCost = columnOf(rs, QStringLiteral("DAILYCOST"));
    // The loop below replaces the values of these two columns by currency values, so their
    // declared type must say the same.
    rs.Columns[dailyCost].Type = ftCurrency;
    rs.Columns[cdw].Type = ftCurrency;
    // The columns are added here in the order in which the loop appends its values: one flag,
    // eight amounts, then the days. A column added in one place needs its value at the same
    // position in the other.
    rs.Columns.append({QStringLiteral("IS_COI"), ftBoolean, 0});
    for (const char* name : {"OTHER_INCOME", "TOTALCOSTOFHIRE", "TOTALPROFIT", "DAILYINCOME", "DAILYPROFIT",
                             "PERIOD_INCOME", "PERIOD_COST", "PERIOD_PROFIT"})
        rs.Columns.append({QString::fromLatin1(name), ftCurrency, 0});
    rs.Columns.append({QStringLiteral("DAYSSOLD"), ftFloat, 0});
    for (QVariantList& row : rs.Rows) {
        // The grace setting counts as switched on only when it is stored as -1. Pick-up and return
        // come from the booked dates and times, not from the vehicle's actual ones.
        const TAccountHire hire{row[client].toString(), row[grace], row[useGrace].toInt() == -1,
                                HireMoment(row[out], row[outTime]), HireMoment(row[in], row[inTime])};
        // A hire counts at least one day, so its daily figures always divide.
        const int days = std::max(1, ADays(hire));
        const Currency income = MoneyOf(row[total]);
        // With an income of 300, a daily cost of 20 and 3 days the cost is 60 and the profit 240,
        // or 100 income and 80 profit a day. With 250 of rental and 30 of CDW within the 300, the
        // other income is 20.
        const Currency cost = MoneyOf(row[dailyCost]) * Currency(double(days));
        const Currency profit = income - cost;
        // Done before the row is extended, since the other income below subtracts this value, and
        // so that the cell fits the currency type of its column.
        row[cdw] = money(MoneyOf(row[cdw]));
        row[dailyCost] = money(MoneyOf(row[dailyCost]));
        row << false << money(income - MoneyOf(row[rental]) - MoneyOf(row[cdw])) << money(cost) << money(profit)
            << money(income / Currency(double(days))) << money(profit / Currency(double(days))) << money(income)
            << money(cost) << money(profit) << double(days);
    }
    // The grace columns only count the days.
    for (const int c : {std::max(grace, useGrace), std::min(grace, useGrace)}) {
        // The higher index goes first; removing the lower one first would shift the other column
        // by one. Columns and rows must lose the same position to stay in step.
        rs.Columns.removeAt(c);
        for (QVariantList& row : rs.Rows)
            row.removeAt(c);
    }
    return reply(rs);
}

namespace {

QVariant accountStats(TServiceContext& ctx, const QVariantList& args)
{
    // The plain form of the report: whole days, with the grace settings of the hire left aside.
    return AccountStatsRows(ctx, args, PlainHireDays);
}

QVariant badRiskClient(TServiceContext& ctx, const QVariantList& args)
{
    const QString name = text(args, MR::BadRiskClient::Arg::ClientName);
    const bool all = allSites(name);
    // Clients and bad risk entries meet on the licence number, so a client with several entries
    // appears once for each and one without a licence number does not appear. The name is matched
    // by its start, with both sides in upper case.
    return run(ctx,
               QStringLiteral(
                   "select c.\"Name\", c.\"Contact Address1\", c.\"Contact Address2\", c.\"Contact Town\", "
                   "c.\"Contact County\", c.\"Contact Post Code\", c.\"Contact Telephone No\", c.\"Contact Ext No\", "
                   "c.\"Client No\", r.\"Reason\", c.\"Licence No\", c.\"Address 1\", c.\"Address 2\", c.\"Town\", "
                   "c.\"County\", c.\"Post Code\", c.\"Telephone No\", c.\"Ext No\" "
                   "from \"Client\" c join \"Bad Risk\" r on r.\"Licence No\" = c.\"Licence No\" "
                   "where (:all = 1 or upper(c.\"Name\") like :name escape '\\') order by c.\"Name\""),
               {all ? 1 : 0, likePattern(name.toUpper(), true)});
}

QVariant valueOfContract(TServiceContext& ctx, const QVariantList& args)
{
    using A = MR::ValueOfContract::Arg;
    // The three site conditions are independent and all have to hold. Their values are appended in
    // the same order as the conditions: invoice site, pick-up site, originating site.
    TResultSet rs = RunStatement(
        ctx,
        QStringLiteral("select b.\"Client No\", c.\"Account No\", c.\"Name\", b.\"Booking No\", bv.\"RegistrationNo\", "
                       "bv.\"SeqNo\", b.\"Required Group\", b.\"Required CO Date\", b.\"Required CI Date\", "
                       "b.\"Required Rate\", b.\"Status\", b.\"Sub Total\", b.\"InvoiceSite\", bv.\"PUSite\" ")
            + BookingsOfPeriod + QStringLiteral(" and ")
            + siteCondition(QStringLiteral("b.\"InvoiceSite\""), QStringLiteral("inv")) + QStringLiteral(" and ")
            + siteCondition(QStringLiteral("bv.\"PUSite\""), QStringLiteral("pu")) + QStringLiteral(" and ")
            + siteCondition(QStringLiteral("b.\"OriginatingSite\""), QStringLiteral("orig"))
            + QStringLiteral(" order by b.\"Booking No\""),
        period<A>(args) + siteValues(text(args, A::InvoiceSite))
            + siteValues(text(args, A::PickUpSite)) + siteValues(text(args, A::OriginatingSite)));
    const int out = columnOf(rs, QStringLiteral("Required CO Date")), in = columnOf(rs, QStringLiteral("Required CI Date"));
    const int sub = columnOf(rs, QStringLiteral("Sub Total"));
    // These three columns match the three values appended to each row below. The two texts are for
    // display; RentalDays holds the same count as a number.
    rs.Columns.append({QStringLiteral("LengthOfHire"), ftString, 10});
    rs.Columns.append({QStringLiteral("PricePerDay"), ftString, 10});
    rs.Columns.append({QStringLiteral("RentalDays"), ftInteger, 0});
    for (QVariantList& row : rs.Rows) {
        // A sub total of 136.50 over 3 days gives "   3 days" and "     45.50": the count is
        // padded to 4 places and the price to 10.
        const int days = hireDays(row[out], row[in]);
        // Padded with blanks so that the texts sort as their numbers do.
        row << QStringLiteral("%1 days").arg(days, 4)
            << QStringLiteral("%1").arg((MoneyOf(row[sub]) / Currency(double(days))).ToDouble(), 10, 'f', 2) << days;
    }
    return reply(rs);
}

QVariant clientInsuranceExpiry(TServiceContext& ctx, const QVariantList& args)
{
    using A = MR::ClientInsuranceExpiry::Arg;
    // Lists policies by the day they end. The bound for the last day is the day after it, so a
    // policy that ends during that day is included. An insurance row without its client is left
    // out by the inner join.
    return run(ctx,
               QStringLiteral("select i.\"Client No\", i.\"Insurance Company\", c.\"Name\", i.\"Contact Telephone No\", "
                              "i.\"Starting Date\", i.\"Starting Time\", i.\"Ending Date\", i.\"Ending Time\", "
                              "i.\"Policy No\", c.\"Contact Telephone No\" as \"Client Contact Telephone No\" "
                              "from \"Client Insurance\" i join \"Client\" c on c.\"Client No\" = i.\"Client No\" "
                              "where i.\"Ending Date\" >= :from and i.\"Ending Date\" < :to "
                              "order by i.\"Ending Date\", i.\"Ending Time\""),
               {date(DateArg(args, Position(A::From))), date(day(args, A::To) + 1)});
}

QVariant maintenanceJobList(TServiceContext& ctx, const QVariantList& args)
{
    using A = MR::MaintenanceJobList::Arg;
    const QString reg = text(args, A::Registration), job = text(args, A::JobNo);
    // Registration and job number each have a flag that switches their condition off, and the
    // values follow the names in the statement: dates, registration, job. Job type and supplier
    // are left joins, so a maintenance job without them is still listed.
    return run(ctx,
               QStringLiteral(
                   "select m.\"Registration No\", m.\"Job No\", s.Name as \"Name\", m.\"Date\", m.\"Notes\", "
                   "h.\"Description\", m.\"Supplier Invoice No\", m.\"Current Mileage\", m.\"Net Price\", "
                   "m.\"Gross Price\" from \"Vehicle_Maintenence\" m "
                   "left join \"Maintenace_Type_Hdr\" h on h.\"Job Type No\" = m.\"Job Type No\" "
                   "left join SUPPLIER s on s.\"Supplier No\" = m.\"Supplier No\" "
                   "where m.\"Date\" >= :from and m.\"Date\" < :to and (:allreg = 1 or m.\"Registration No\" = :reg) "
                   "and (:alljob = 1 or m.\"Job No\" = :job) order by m.\"Registration No\", m.\"Date\""),
               {date(day(args, A::From)), date(day(args, A::To) + 1), allSites(reg) ? 1 : 0, reg,
                allSites(job) ? 1 : 0, job});
}

// "ACCOUNT" is a client with an account number; "CASH" one without.
QString clientTypeCondition(const QString& AType)
{
    // Null and an empty account number are treated alike. The result starts with " and", so it can
    // only follow an existing where; any text but the two known ones gives no restriction.
    if (AType.compare(QLatin1String("ACCOUNT"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(" and coalesce(c.\"Account No\", '') <> ''");
    if (AType.compare(QLatin1String("CASH"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(" and coalesce(c.\"Account No\", '') = ''");
    return QString();
}

QVariant clientOnStop(TServiceContext& ctx, const QVariantList& args)
{
    using A = MR::ClientOnStop::Arg;
    const QString name = text(args, A::ClientName);
    // A client counts as on stop when its status is neither null nor 0. The client type adds fixed
    // SQL without parameters, so the two bound values are the same whatever type is asked for.
    return run(ctx,
               QStringLiteral(
                   "select c.\"Name\", c.\"Account No\", c.\"Client No\", c.\"Contact Address1\", "
                   "c.\"Contact Address2\", c.\"Contact Town\", c.\"Contact County\", c.\"Contact Post Code\", "
                   "c.\"Contact Telephone No\", c.\"Contact Ext No\", c.\"Contact Name\", c.\"Contact Fax No\", "
                   "c.\"Contact Mobile No\", c.\"Employer Name\", c.\"Employer Contact\", c.\"Employer Address1\", "
                   "c.\"Employer Address2\", c.\"Employer Town\", c.\"Employer County\", c.\"Employer Post Code\", "
                   "c.\"Employer Telephone No\", c.\"Employer Ext No\", c.\"Employer Fax No\" from \"Client\" c "
                   "where coalesce(c.\"ClientStatus\", 0) <> 0 and (:all = 1 or upper(c.\"Name\") like :name escape "
                   "'\\')")
                   + clientTypeCondition(text(args, A::ClientType)) + QStringLiteral(" order by c.\"Name\""),
               {allSites(name) ? 1 : 0, likePattern(name.toUpper(), true)});
}

QVariant vehicleDetails(TServiceContext& ctx, const QVariantList& args)
{
    using A = MR::VehicleDetails::Arg;
    // Any scope value but the one for off-fleet vehicles leaves them out, and so does a missing
    // argument unless that value is 0.
    const bool offFleet = args.value(Position(A::Scope)).toInt() == MR::ScopeWithOffFleet;
    // A vehicle without a statistics row has a null status; coalesce turns that into an empty
    // text, so the vehicle stays in the list instead of failing the comparison. The values follow
    // the conditions: current site, base site, then the off-fleet flag.
    return run(
        ctx,
        QStringLiteral(
            "select v.\"FleetID\" as FLEET_ID, v.\"Registration No\" as REG_NO, bs.\"Site Name\" as BASE_SITE_NAME, "
            "v.\"Current Site\" as CURRENT_SITE_ID, cs.\"Site Name\" as CURRENT_SITE_NAME, v.\"Group\" as VEH_GROUP, "
            "v.\"Make\" as VEH_MAKE, v.\"Model\" as VEH_MODEL, v.\"Colour\" as COLOUR, v.\"Chassis No\" as CHASSIS_NO, "
            "v.\"Engine No\" as ENGINE_NO, v.\"Transmission\" as TRANSMISSION_TYPE, v.\"Fuel Type\" as FUEL_TYPE, "
            "v.\"Warrenty Expiry\" as WARRANTY_EXPIRY, v.\"Road Tax Expiry\" as ROAD_TAX_EXPIRY, "
            "v.\"MOT Due\" as MOT_DUE, v.\"Next Service Date\" as NEXT_SERVICE_DATE, "
            "v.\"Next Service Miles\" as NEXT_SERVICE_MILES, v.\"Registration Date\" as REGISTRATION_DATE, "
            "v.\"Entry Date\" as ENTRY_DATE, v.\"Purchase Price\" as PURCHASE_PRICE, v.\"Exit Mileage\" as "
            "EXIT_MILEAGE, v.\"Exit Date\" as EXIT_DATE, v.\"Actual Exit Mileage\" as ACTUAL_EXIT_MILEAGE, "
            "v.\"Actual Exit Date\" as ACTUAL_EXIT_DATE, v.\"Estimated Holding Cost\" as ESTIMATED_HOLDING_COST, "
            "v.\"Tacho Inspection Date\" as TACHO_INSPECTION_DATE, v.P11D, v.\"InsValue\" as INSURANCE_VALUE, "
            "v.\"SalePrice\" as SALE_PRICE, v.\"SoldPrice\" as SOLD_PRICE, st.\"Status\" as VEHICLE_STATUS, "
            "st.\"Miles to Date\" as MILES_TO_DATE, st.\"Predicted Miles\" as PREDICTED_MILES, "
            "st.\"Lost Miles\" as LOST_MILES, v.\"Base Site\" as BASE_SITE_ID, v.CO2_EMISSIONS "
            "from \"Vehicle\" v left join \"Vehicle Stats\" st on st.\"Registration No\" = v.\"Registration No\" "
            "left join \"Site Details\" cs on cs.\"Site ID\" = v.\"Current Site\" "
            "left join \"Site Details\" bs on bs.\"Site ID\" = v.\"Base Site\" where ")
            + siteCondition(QStringLiteral("v.\"Current Site\""), QStringLiteral("cur")) + QStringLiteral(" and ")
            + siteCondition(QStringLiteral("v.\"Base Site\""), QStringLiteral("base"))
            + QStringLiteral(" and (:off = 1 or coalesce(st.\"Status\", '') <> 'OFF_FLEET') "
                             "order by v.\"Current Site\", v.\"Registration No\""),
        siteValues(text(args, A::CurrentSite)) + siteValues(text(args, A::BaseSite)) + QVariantList{offFleet ? 1 : 0});
}

// Credit notes (types 11 and 12) are stored positive and take money back.
QString signedInvoice(const QString& AColumn)
{
    // An invoice of 100 and a credit note of 30 add up to 70. The column name is placed after
    // "i.", so the caller passes it already quoted and the statement must use the alias i for the
    // invoice header.
    return QStringLiteral("sum(case when i.\"Type\" in (11, 12) then -i.%1 else i.%1 end)").arg(AColumn);
}

QVariant turnover(TServiceContext& ctx, const QVariantList& args)
{
    using A = MR::Turnover::Arg;
    // One row per site, over finalised invoices only; a null FINALISED counts as not finalised.
    // The number of invoices includes credit notes, while the three totals subtract them.
    return run(ctx,
               QStringLiteral("select i.\"Site_ID\" as \"Site ID\", s.\"Site Name\", count(*) as \"Invoices\", ")
                   + signedInvoice(QStringLiteral("\"NetTotal\"")) + QStringLiteral(" as \"Net Total\", ")
                   + signedInvoice(QStringLiteral("\"VATAmount\"")) + QStringLiteral(" as \"VAT Total\", ")
                   + signedInvoice(QStringLiteral("\"GrossTotal\""))
                   + QStringLiteral(
                       " as \"Gross Total\" from \"Invoice Header\" i "
                       "left join \"Site Details\" s on s.\"Site ID\" = i.\"Site_ID\" "
                       "where coalesce(i.FINALISED, 0) <> 0 and i.\"InvoiceDate\" >= :from and i.\"InvoiceDate\" < :to "
                       "and ")
                   + siteCondition(QStringLiteral("i.\"Site_ID\""), QStringLiteral("site"))
                   + QStringLiteral(" group by i.\"Site_ID\", s.\"Site Name\" order by i.\"Site_ID\""),
               period<A>(args) + siteValues(text(args, A::Site)));
}

QVariant siteRevenue(TServiceContext& ctx, const QVariantList& args)
{
    using A = MR::SiteRevenue::Arg;
    // Sums bookings by invoice site and required group. The join to the first vehicle row keeps a
    // booking from being summed once per vehicle. BookingsOfPeriod cannot be used here, because it
    // ends in a where and the join for the site name has to stand before that.
    return run(ctx,
               QStringLiteral("select b.\"InvoiceSite\" as \"Site ID\", sd.\"Site Name\", b.\"Required Group\", "
                              "count(*) as \"Bookings\", sum(b.\"Rental Total\") as \"Rental Total\", "
                              "sum(b.\"Sub Total\") as \"Sub Total\", sum(b.\"Gross Total\") as \"Gross Total\" ")
                   + QStringLiteral(
                       "from \"Booking\" b join \"BookVehicle\" bv on bv.\"BookingNo\" = b.\"Booking No\" and "
                       "bv.\"SeqNo\" = 1 left join \"Site Details\" sd on sd.\"Site ID\" = b.\"InvoiceSite\" "
                       "where b.\"Status\" <> 'ENQUIRY' and b.\"Status\" <> 'CANCELLED' "
                       "and b.\"Required CO Date\" >= :from and b.\"Required CO Date\" < :to")
                   + QStringLiteral(" and ")
                   + siteCondition(QStringLiteral("b.\"InvoiceSite\""), QStringLiteral("site"))
                   + QStringLiteral(" group by b.\"InvoiceSite\", sd.\"Site Name\", b.\"Required Group\" "
                                    "order by b.\"InvoiceSite\", b.\"Required Group\""),
               period<A>(args) + siteValues(text(args, A::Site)));
}

QVariant accountRevenue(TServiceContext& ctx, const QVariantList& args)
{
    using A = MR::AccountRevenue::Arg;
    // Bookings of clients without an account number are left out. The totals are those of whole
    // bookings, placed in the period by their required pick-up date, even when the hire runs on
    // beyond it.
    return run(ctx,
               QStringLiteral("select c.\"Account No\", c.\"Name\", count(*) as \"Bookings\", "
                              "sum(b.\"Rental Total\") as \"Rental Total\", sum(b.\"Sub Total\") as \"Sub Total\", "
                              "sum(b.\"Gross Total\") as \"Gross Total\" ")
                   + BookingsOfPeriod
                   + QStringLiteral(" and coalesce(c.\"Account No\", '') <> '' group by c.\"Account No\", c.\"Name\" "
                                    "order by c.\"Account No\""),
               period<A>(args));
}

// Each hire picked up in the period whose mileage out differs from the mileage its vehicle came
// back with from the hire before.
QVariant mileageSlippage(TServiceContext& ctx, const QVariantList& args)
{
    using A = MR::MileageSlippage::Arg;
    // The second bound is already the day after the last one, so the test in the loop is "before",
    // as in the SQL of the other reports.
    const TDateTime from = day(args, A::From), to = day(args, A::To) + 1;
    const QString site = text(args, A::Site);
    // Reads the hires of every date, not just the period, because the hire before the first one in
    // the period is needed for comparison. The order by registration and pick-up is what makes
    // neighbouring rows consecutive hires of one vehicle; the loop relies on it.
    const TResultSet hires = RunStatement(
        ctx, QStringLiteral("select bv.\"RegistrationNo\", bv.\"BookingNo\", bv.\"PUDate\", bv.\"PUTime\", "
                            "bv.\"PR Current Mileage\", bv.\"ReturnDate\", bv.\"ReturnTime\", bv.\"CI Mileage\", "
                            "bv.\"PUSite\", bv.\"ReturnSite\" from \"BookVehicle\" bv "
                            "where coalesce(bv.\"RegistrationNo\", '') <> '' and bv.\"PUDate\" is not null "
                            "order by bv.\"RegistrationNo\", bv.\"PUDate\", bv.\"PUTime\", bv.\"BookingNo\""));
    TResultSet rs;
    rs.Columns = {{QStringLiteral("BookingNo"), ftString, 10},        {QStringLiteral("PUDate"), ftDateTime, 0},
                  {QStringLiteral("PUTime"), ftString, 5},            {QStringLiteral("PR Current Mileage"), ftInteger, 0},
                  {QStringLiteral("ReturnDate"), ftDateTime, 0},      {QStringLiteral("ReturnTime"), ftString, 5},
                  {QStringLiteral("CI Mileage"), ftInteger, 0},       {QStringLiteral("Current Site"), ftString, 2},
                  {QStringLiteral("Return Site"), ftString, 2},       {QStringLiteral("Return BookingNo"), ftString, 10}};
    // Starts at the second row, as each row is compared with the one before it. With no row or a
    // single one the loop does not run and the reply has no rows.
    for (int i = 1; i < hires.Rows.size(); ++i) {
        const QVariantList& prev = hires.Rows[i - 1];
        const QVariantList& row = hires.Rows[i];
        const double pickedUp = NumberOf(row[2]);
        // Rows of different vehicles are not compared. Period and site apply to the later hire
        // alone; the earlier one may lie before the period or have started at another site.
        if (prev[0] != row[0] || pickedUp < from || pickedUp >= to || (!allSites(site) && row[8].toString() != site))
            continue;
        // A missing reading on either side gives no finding, and the search does not go further
        // back. A vehicle returned at 12000 and sent out at 12035 is reported; equal readings are
        // not.
        if (prev[7].isNull() || row[4].isNull() || prev[7].toInt() == row[4].toInt())
            continue;
        // The values follow the columns set above: pick-up data and mileage out come from the
        // later hire, return data, mileage in and the last booking number from the earlier one.
        rs.Rows.append({row[1], row[2], row[3], row[4], prev[5], prev[6], prev[7], row[8], prev[9], prev[1]});
    }
    return reply(rs);
}

QVariant invoiceActivity(TServiceContext& ctx, const QVariantList& args)
{
    using A = MR::InvoiceActivity::Arg;
    const QString posted = text(args, A::Posted);
    QString condition;
    // Null counts as not posted. Any text other than the two tested here leaves the condition
    // empty, so posted and unposted invoices are both listed. The condition has no parameter, so
    // the values stay the same in each case.
    if (posted.compare(QLatin1String("Posted"), Qt::CaseInsensitive) == 0)
        condition = QStringLiteral(" and coalesce(i.\"Invs Posted\", 0) <> 0");
    else if (posted.compare(QLatin1String("Not posted"), Qt::CaseInsensitive) == 0)
        condition = QStringLiteral(" and coalesce(i.\"Invs Posted\", 0) = 0");
    // Invoice rows without a number are left out. Client and site are left joins, so an invoice
    // whose client or site is not found still appears, with those columns null.
    return run(ctx,
               QStringLiteral("select i.\"InvoiceNo\", i.\"Cash Sheet Id\", c.\"Account No\" as \"AccountNo\", "
                              "i.\"InvoiceDate\", i.\"VATAmount\" as \"VatAmount\", i.\"GrossTotal\", i.\"Site_ID\", "
                              "i.\"Type\", s.\"Site Name\", c.\"Name\", i.\"Invs Posted\", i.\"NetTotal\" "
                              "from \"Invoice Header\" i left join \"Client\" c on c.\"Client No\" = i.\"ClientNo\" "
                              "left join \"Site Details\" s on s.\"Site ID\" = i.\"Site_ID\" "
                              "where coalesce(i.\"InvoiceNo\", '') <> '' and i.\"InvoiceDate\" >= :from "
                              "and i.\"InvoiceDate\" < :to and ")
                   + siteCondition(QStringLiteral("i.\"Site_ID\""), QStringLiteral("site")) + condition
                   + QStringLiteral(" order by i.\"Site_ID\", i.\"Type\", i.\"InvoiceNo\""),
               period<A>(args) + siteValues(text(args, A::Site)));
}

QVariant clientDetails(TServiceContext& ctx, const QVariantList& args)
{
    // An empty argument becomes the pattern "%" and lists every client that has a name. There is
    // no flag for "all" here; the text for all sites would be searched as a name.
    return run(ctx,
               QStringLiteral("select c.\"Name\", c.\"Account No\", c.\"Client No\", c.\"Contact Town\", "
                              "c.\"Contact County\", c.\"Contact Post Code\", c.\"Client Type\", "
                              "c.\"Contact Telephone No\" from \"Client\" c where upper(c.\"Name\") like :name escape "
                              "'\\' order by c.\"Name\""),
               {likePattern(text(args, MR::ClientDetails::Arg::NameStart).toUpper(), true)});
}

QVariant chargeReport(TServiceContext& ctx, const QVariantList& args)
{
    using A = MR::ChargeReport::Arg;
    // Counts and sums charge lines, not bookings: a booking with two lines of one item adds 2 to
    // that item's count. The period and site are those of the booking. An item without a
    // description entry keeps its row.
    return run(ctx,
               QStringLiteral("select l.Item_Ref as \"Item_Ref\", d.Description as \"Description\", "
                              "count(*) as \"Lines\", sum(l.Net) as \"Net\", sum(l.VAT) as \"VAT\" "
                              "from CHRGLINE l join \"Booking\" b on b.\"Booking No\" = l.Booking_No "
                              "left join DESCITEM d on d.Item_Ref = l.Item_Ref "
                              "where b.\"Status\" <> 'ENQUIRY' and b.\"Status\" <> 'CANCELLED' "
                              "and b.\"Required CO Date\" >= :from and b.\"Required CO Date\" < :to and ")
                   + siteCondition(QStringLiteral("b.\"InvoiceSite\""), QStringLiteral("site"))
                   + QStringLiteral(" group by l.Item_Ref, d.Description order by l.Item_Ref"),
               period<A>(args) + siteValues(text(args, A::Site)));
}

// An account text with "*" or "%" is a pattern, any other a whole account number.
QString accountCondition(const QString& AAccount)
{
    // Even without an account both names stay in the text, because accountValues supplies two
    // values in each case. The flag then makes the condition true.
    if (AAccount.isEmpty())
        return QStringLiteral("(:acc_all = 1 or c.\"Account No\" = :acc)");
    if (AAccount.contains(u'*') || AAccount.contains(u'%'))
        return QStringLiteral("(:acc_all = 1 or c.\"Account No\" like :acc escape '\\')");
    return QStringLiteral("(:acc_all = 1 or c.\"Account No\" = :acc)");
}

QVariantList accountValues(const QString& AAccount)
{
    // This test has to stay the same as the one in accountCondition, or a pattern would be
    // compared with "=" or a plain number with "like". "AC*" is bound as "AC%"; "AC_1" has no
    // wildcard and is bound unchanged, with no escape added.
    const bool pattern = AAccount.contains(u'*') || AAccount.contains(u'%');
    return {AAccount.isEmpty() ? 1 : 0, pattern ? likePattern(AAccount, false) : AAccount};
}

QVariant bookingAnalysis(TServiceContext& ctx, const QVariantList& args)
{
    using A = MR::BookingAnalysis::Arg;
    const QString user = text(args, A::UserName), account = text(args, A::AccountNo);
    // The period applies to the day the booking was made, not to its pick-up, and enquiries and
    // cancelled bookings are included. The nine values follow the names: the two dates, the site
    // pair, the CRes flag, the user pair and the account pair. The user is compared in upper case
    // on both sides, as a whole name.
    return run(ctx,
               QStringLiteral("select b.\"Booking No\", b.BOOKED_ON, b.BOOKED_BY, c.\"Name\", c.\"Account No\", "
                              "b.\"Required Group\", b.\"Required CO Date\", b.\"Required CI Date\", b.\"Status\", "
                              "b.\"Sub Total\", b.\"Gross Total\", b.\"InvoiceSite\", b.\"CResBooking\" "
                              "from \"Booking\" b left join \"Client\" c on c.\"Client No\" = b.\"Client No\" "
                              "where b.BOOKED_ON >= :from and b.BOOKED_ON < :to and ")
                   + siteCondition(QStringLiteral("b.\"InvoiceSite\""), QStringLiteral("site"))
                   + QStringLiteral(" and (:cres = 0 or coalesce(b.\"CResBooking\", 0) <> 0) "
                                    "and (:user_all = 1 or upper(b.BOOKED_BY) = :user) and ")
                   + accountCondition(account) + QStringLiteral(" order by b.BOOKED_ON, b.\"Booking No\""),
               period<A>(args) + siteValues(text(args, A::Site))
                   + QVariantList{flag(args, A::CResOnly) ? 1 : 0, user.isEmpty() ? 1 : 0, user.toUpper()}
                   + accountValues(account));
}

QVariant miReport(TServiceContext& ctx, const QVariantList& args)
{
    using A = MR::MIReport::Arg;
    const QString account = text(args, A::AccountNo);
    // The subquery adds the extension start as one more column, so a booking with several
    // extensions still gives one row. It is null for a booking without any.
    TResultSet rs = RunStatement(
        ctx,
        QStringLiteral("select b.BOOKED_ON, b.\"Contact Name\", b.\"Order Ref\", b.\"Required Group\", "
                       "b.\"Required CO Date\", b.\"Required CI Date\", b.\"Sub Total\", c.\"Name\" as \"ClientName\", "
                       "b.BOOKED_BY, (select min(e.\"ExtendedFromDT\") from \"BookingExtensions\" e "
                       "where e.\"Booking No\" = b.\"Booking No\") as ext_from ")
            + BookingsOfPeriod + QStringLiteral(" and ") + accountCondition(account)
            + QStringLiteral(" order by c.\"Name\", b.BOOKED_ON"),
        period<A>(args) + accountValues(account));
    const int out = columnOf(rs, QStringLiteral("Required CO Date")), in = columnOf(rs, QStringLiteral("Required CI Date"));
    const int extFrom = columnOf(rs, QStringLiteral("ext_from"));
    // The column of the raw extension text is renamed and retyped where it stands; the loop puts a
    // date in its cells. The index therefore stays valid, though the old name can no longer be
    // looked up.
    rs.Columns[extFrom] = {QStringLiteral("Initial_ChargeTo"), ftDate, 0};
    rs.Columns.append({QStringLiteral("OrigDaysHired"), ftInteger, 0});
    rs.Columns.append({QStringLiteral("ExtendedDaysHired"), ftInteger, 0});
    rs.Columns.append({QStringLiteral("TotalDaysHire"), ftInteger, 0});
    for (QVariantList& row : rs.Rows) {
        // The hire was first charged to where its first extension began; without one, to its return.
        TDateTime initial(std::floor(NumberOf(row[in])));
        const QString text = row[extFrom].toString().trimmed();
        // The shapes are tried in turn and the first that fits the whole text wins. An empty text
        // fits none, and neither does one of another shape; the day of return set above then
        // stays.
        for (const QString& pattern : {QStringLiteral("dd/MM/yyyy HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                                        QStringLiteral("dd/MM/yyyy HH:mm"), QStringLiteral("dd/MM/yyyy")}) {
            const QDateTime parsed = QDateTime::fromString(text, pattern);
            if (parsed.isValid()) {
                initial = TDateTime::FromQDate(parsed.date());
                break;
            }
        }
        row[extFrom] = date(initial);
        const int total = hireDays(row[out], row[in]);
        // Hired on day 1, extended from day 8 and returned on day 11: 10 days in total, 7
        // original, 3 extended. The minimum covers an extension date after the return, which would
        // otherwise make the extended days negative.
        const int original = std::min(total, hireDays(row[out], row[extFrom]));
        row << original << total - original << total;
    }
    return reply(rs);
}

// Vehicles that joined the fleet in the period ("ADD") or left it ("DEL").
QVariant eu4Report(TServiceContext& ctx, const QVariantList& args)
{
    using A = MR::EU4Report::Arg;
    // Here the last day is kept as it is, since it is also shown in the rows; the day after it is
    // used for the query alone.
    const TDateTime from = day(args, A::From), to = day(args, A::To);
    // A vehicle that both joined and left within the period gives one row, marked DEL, because the
    // exit date is tested first. :from and :to occur several times but take one value each. The
    // weight and the seats are cast to text so that coalesce can choose between them: the seats
    // show where no weight is stored.
    TResultSet rs = RunStatement(ctx,
               QStringLiteral(
                   "select case when v.\"Actual Exit Date\" >= :from and v.\"Actual Exit Date\" < :to then 'DEL' "
                   "else 'ADD' end as UPDATE_TYPE, "
                   "v.\"Registration No\", v.\"Make\", v.\"Model\", v.\"DefField_Text_17\", v.\"Registration Date\", "
                   "coalesce(cast(v.GVW as varchar(20)), cast(v.\"No_Passengers\" as varchar(20))) as GVW_SEATS, "
                   "v.\"InsValue\", case when v.\"VehicleType\" = '2' then 'VAN' else 'CAR' end as TYPE, "
                   "'COMP' as COVER from \"Vehicle\" v "
                   "where (v.\"Entry Date\" >= :from and v.\"Entry Date\" < :to) "
                   "or (v.\"Actual Exit Date\" >= :from and v.\"Actual Exit Date\" < :to) "
                   "order by v.\"Registration No\""),
               {date(from), date(to + 1)});
    // The two dates go in right after UPDATE_TYPE, first at 1 and then at 2. The rows below are
    // filled at the same positions in the same order, which keeps values and columns aligned.
    rs.Columns.insert(1, {QStringLiteral("START_DATE"), ftDate, 0});
    rs.Columns.insert(2, {QStringLiteral("END_DATE"), ftDate, 0});
    for (QVariantList& row : rs.Rows) {
        row.insert(1, date(from));
        row.insert(2, date(to));
    }
    return reply(rs);
}

QVariant vehicleTravelledMiles(TServiceContext& ctx, const QVariantList& args)
{
    using A = MR::VehicleTravelledMiles::Arg;
    // The period applies to the return date, and hires without a mileage at return are left out.
    // With the flag at 1 hires marked VOR are dropped; a null mark counts as not VOR, so those
    // hires stay.
    return run(ctx,
               QStringLiteral("select bv.\"RegistrationNo\", bv.\"PUSite\", v.\"Group\", v.\"Make\", v.\"Model\", "
                              "bv.\"BookingNo\", bv.\"ReturnDate\", "
                              "coalesce(bv.\"CI Mileage\", 0) - coalesce(bv.\"PR Current Mileage\", 0) as veh_travelled "
                              "from \"BookVehicle\" bv join \"Vehicle\" v on v.\"Registration No\" = bv.\"RegistrationNo\" "
                              "where bv.\"CI Mileage\" is not null and bv.\"ReturnDate\" >= :from "
                              "and bv.\"ReturnDate\" < :to and ")
                   + siteCondition(QStringLiteral("bv.\"PUSite\""), QStringLiteral("site"))
                   + QStringLiteral(" and (:novor = 0 or coalesce(bv.VOR, 0) = 0) "
                                    "order by bv.\"RegistrationNo\", bv.\"ReturnDate\", bv.\"BookingNo\""),
               period<A>(args) + siteValues(text(args, A::Site))
                   + QVariantList{flag(args, A::ExcludeVOR) ? 1 : 0});
}

// The grid of the group's tariff of the rate: one row per item of its template, one column per
// period of the template, named by the period's id. No array when there is no such tariff.
QVariant tariffDetails(TServiceContext& ctx, const QVariantList& args)
{
    using A = MR::TariffDetails::Arg;
    // Several tariffs may exist for one group and rate; the order decides which one is used, and
    // the tariff number settles a tie. The template header is a left join, so a tariff without it
    // is still found and its template reference is null.
    const TResultSet tariff = RunStatement(
        ctx,
        QStringLiteral("select t.Tariff_No, t.Tmpl_Ref, h.Tmpl_Ref from TARIFF t "
                       "left join TMPLHDR h on h.TARIFF_TEMPLATE_PKEY = t.Tmpl_Ref "
                       "where t.\"Group\" = :g and t.\"Rate\" = :r order by coalesce(t.TARIFF_ACTIVE, 0), t.Tariff_No"),
        {text(args, A::Group), text(args, A::Rate)});
    if (tariff.Rows.isEmpty())
        return QVariant();
    // An active tariff sorts first (-1).
    const QVariantList& chosen = tariff.Rows.first();
    // The template key from the tariff row selects the periods and items below. The reference from
    // the template header, third in the row, goes into the reply instead.
    const QString tariffNo = chosen[0].toString(), templateKey = chosen[1].toString();
    TResultSet periods = RunStatement(
        ctx, QStringLiteral("select Period_Rec_ID as \"Period_Rec_ID\", Description as \"Description\" from TMPLPERD "
                            "where Tmpl_Ref = :t order by Period_Rec_ID"),
        {templateKey});
    const TResultSet items = RunStatement(
        ctx, QStringLiteral("select i.Item_Ref, d.Category, d.Description from TMPLITEM i "
                            "left join DESCITEM d on d.Item_Ref = i.Item_Ref where i.Tmpl_Ref = :t order by i.Item_Row_Ref"),
        {templateKey});
    // Cells may repeat for one item and period, differing in DOW. Their order matters, because the
    // loop below keeps the first one it meets.
    const TResultSet cells = RunStatement(
        ctx, QStringLiteral("select Item_Ref, Period_Rec_ID, Price1 from TARCELL where Tariff_No = :n order by DOW"),
        {tariffNo});
    QHash<QString, QString> prices;
    for (const QVariantList& c : cells.Rows) {
        // The line break keeps the two parts apart: item "A1" with period "2" and item "A" with
        // period "12" would otherwise share the key "A12".
        const QString key = c[0].toString() + u'\n' + c[1].toString();
        // Only the first price of a key is stored, so later DOW rows do not overwrite it.
        if (!prices.contains(key))
            prices.insert(key, c[2].toString());
    }
    TResultSet grid;
    grid.Columns = {{QStringLiteral("Tariff_No"), ftString, 38},
                    {QStringLiteral("Item_Ref"), ftString, 10},
                    {QStringLiteral("Cat_Ref"), ftString, 5},
                    {QStringLiteral("Description"), ftString, 100}};
    for (const QVariantList& p : periods.Rows)
        grid.Columns.append({p[0].toString(), ftString, 255});
    for (const QVariantList& item : items.Rows) {
        // An item without a description shows its reference in that column. These four values
        // match the four fixed columns of the grid.
        QVariantList row{tariffNo, item[0], item[1], item[2].isNull() ? item[0] : item[2]};
        // Runs over the periods in the same order as the loop that added the columns, so each
        // price lands under its period. A missing price gives a null cell, which keeps the row at
        // full length.
        for (const QVariantList& p : periods.Rows) {
            const auto it = prices.constFind(item[0].toString() + u'\n' + p[0].toString());
            row << (it == prices.constEnd() ? QVariant() : QVariant(*it));
        }
        grid.Rows.append(row);
    }
    // The periods go along with the grid because its columns are named by period id alone; the
    // client finds their descriptions there.
    return Packed<MR::TariffDetails::Reply>({{MR::TariffDetails::Reply::Grid, QVariant(ResultSetToStream(grid, true))},
                                             {MR::TariffDetails::Reply::Periods, QVariant(ResultSetToStream(periods, true))},
                                             {MR::TariffDetails::Reply::TemplateRef, chosen[2].toString()}});
}

} // namespace

// A handler can be called only once it is listed here, under the call that its contract defines. A
// new report needs its line here as well as its function above.
void RegisterManagementReportServices(TAppServer& AServer)
{
    TServiceRegistry& services = AServer.Services();
    const TServiceRight right = TServiceRight::Item(ReportsRight);
    // The one call that accepts either of two rights; the others need the standard reports right.
    services.Register(MR::AccountStats::Call, accountStats, TServiceRight::AnyOf({ReportsRight, UtilizationReportsRight}));
    services.Register(MR::BadRiskClient::Call, badRiskClient, right);
    services.Register(MR::ValueOfContract::Call, valueOfContract, right);
    services.Register(MR::ClientInsuranceExpiry::Call, clientInsuranceExpiry, right);
    services.Register(MR::MaintenanceJobList::Call, maintenanceJobList, right);
    services.Register(MR::ClientOnStop::Call, clientOnStop, right);
    services.Register(MR::VehicleDetails::Call, vehicleDetails, right);
    services.Register(MR::Turnover::Call, turnover, right);
    services.Register(MR::SiteRevenue::Call, siteRevenue, right);
    services.Register(MR::AccountRevenue::Call, accountRevenue, right);
    services.Register(MR::MileageSlippage::Call, mileageSlippage, right);
    services.Register(MR::InvoiceActivity::Call, invoiceActivity, right);
    services.Register(MR::ClientDetails::Call, clientDetails, right);
    services.Register(MR::ChargeReport::Call, chargeReport, right);
    services.Register(MR::BookingAnalysis::Call, bookingAnalysis, right);
    services.Register(MR::MIReport::Call, miReport, right);
    services.Register(MR::EU4Report::Call, eu4Report, right);
    services.Register(MR::VehicleTravelledMiles::Call, vehicleTravelledMiles, right);
    services.Register(MR::TariffDetails::Call, tariffDetails, right);
}
