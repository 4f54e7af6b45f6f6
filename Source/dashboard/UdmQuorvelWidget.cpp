/*
 * Composes the SQL of the dashboard's statistics and puts each text into a query object that
 * belongs to the data module. The small functions return either whole statements or bracketed
 * subqueries for larger statements to embed, and the fleet figures share one table join and one
 * condition. The constructor creates the queries and binds them to the connection last; it opens
 * none of them. The result column names are what the dashboard's charts look up, so a renamed
 * column has to be renamed there too.
 */
#include "UdmQuorvelWidget.h"

#include "middleware/mwClientQuery.h"

namespace {

// The fleet: every vehicle whose statistics row is not off fleet.
const char* Fleet = "from \"Vehicle\" v join \"Vehicle Stats\" vs on vs.\"Registration No\" = v.\"Registration No\" ";
// A NULL status fails this comparison too, so such a vehicle is not counted, and neither is one
// without a statistics row, because the join is an inner one.
const char* FleetCondition = "vs.\"Status\" <> 'OFF_FLEET'";

// The text ends in a blank, which is why the templates can write "where" or a join directly after
// its marker.
QString FleetFrom()
{
    return QString::fromLatin1(Fleet);
}
QString FleetWhere()
{
    return QString::fromLatin1(FleetCondition);
}

// On-hire vehicles of the fleet as a percentage of the fleet, per AColumn.
QString UtilisationBy(const QString& AColumn, const QString& AName, const QString& AAlias,
                      const QString& AJoin = QString())
{
    // Multiplying by 100.0 keeps the division from being done in integers: 3 vehicles on hire out
    // of 8 give 37.50. The cast to numeric is there for rounding to two places. AJoin gets its own
    // trailing blank, and an empty one adds nothing.
    return QStringLiteral(
               "select %1 as %2, round(cast(sum(case when vs.\"Status\" = 'ON HIRE' then 1 else 0 end) * 100.0 / "
               "(case when count(*) = 0 then 1 else count(*) end) as numeric), 2) as %3 "
               "%4%5where %6 group by %1 order by %1")
        .arg(AColumn, AName, AAlias, FleetFrom(), AJoin.isEmpty() ? QString() : AJoin + u' ', FleetWhere());
}

// Fleet size and on-hire count of each group, as GRP, FLEET and ON_HIRE.
QString GroupCounts()
{
    // The brackets make this a derived table; RatePerDayBy embeds it twice under the alias g.
    return QStringLiteral(
               "(select v.\"Group\" as GRP, count(*) as FLEET, "
               "sum(case when vs.\"Status\" = 'ON HIRE' then 1 else 0 end) as ON_HIRE %1where %2 group by v.\"Group\")")
        .arg(FleetFrom(), FleetWhere());
}

// Revenue of rent and cover per hire day of the on-hire booking vehicles, per group or pick-up
// site; the fleet figure scales it by the largest on-hire count over the largest fleet size
// among the groups of the rows. Integer columns are widened so that SQLite divides exactly.
// AColumn2 is AColumn over the aliases bv2 and v2.
QString RatePerDayBy(const QString& AColumn, const QString& AColumn2, const QString& AName)
{
    // The length of a hire in whole days. The statement below counts a hire of zero days, or with
    // a missing date, as one day, so the sum it divides by is not zero.
    const QString days = QStringLiteral("round(cast(bv.\"ReturnDate\" - bv.\"PUDate\" as numeric))");
    // The groups found among the on-hire rows of one result row. It refers to r.KEY_VALUE and so
    // works only where r is in scope; keyed by group, it yields just that group.
    const QString groupsOfRow =
        QStringLiteral(
            "(select v2.\"Group\" from \"BookVehicle\" bv2 join \"Vehicle\" v2 on "
            "v2.\"Registration No\" = bv2.\"RegistrationNo\" where bv2.\"Status\" = 'ON HIRE' and %1 = r.KEY_VALUE)")
            .arg(AColumn2);
    // With a net of 600 over 12 days the rental figure is 50.00. If the row's groups have 6 of 8
    // and 4 of 10 vehicles on hire, the two maxima are taken separately, 6 and 10, and the fleet
    // figure is 50 * 6 / 10 = 30.00. The left join keeps bookings without such charges: they add
    // no revenue, but their days still count.
    return QStringLiteral(
               "select r.KEY_VALUE as %2, round(cast(r.NET * 1.0 / r.DAYS as numeric), 2) as RENTAL_REV_PER_DAY, "
               "round(cast(r.NET * 1.0 / r.DAYS * "
               "(select max(g.ON_HIRE) from %3 g where g.GRP in %4) * 1.0 / "
               "(select case when max(g.FLEET) = 0 then 1 else max(g.FLEET) end from %3 g where g.GRP in %4) as "
               "numeric), 2) "
               "as FLEET_REV_PER_DAY "
               "from (select %1 as KEY_VALUE, sum(coalesce(n.NET, 0)) as NET, "
               "sum(case when coalesce(%5, 0) = 0 then 1 else %5 end) as DAYS %6 "
               "left join (select Booking_No as BOOKING_NO, sum(Net) as NET from CHRGLINE where Item_Ref in ('RENT', "
               "'CDW') "
               "group by Booking_No) n on n.BOOKING_NO = bv.\"BookingNo\" "
               "%7 group by %1) r order by r.KEY_VALUE")
        .arg(AColumn, AName, GroupCounts(), groupsOfRow, days,
             QStringLiteral(
                 "from \"BookVehicle\" bv join \"Vehicle\" v on v.\"Registration No\" = bv.\"RegistrationNo\""),
             QStringLiteral("where bv.\"Status\" = 'ON HIRE'"));
}

// A time of day "hh:nn" as a fraction of a day; any other text is midnight.
QString TimeFraction(const QString& AColumn)
{
    // Positions 1, 2, 4 and 5 must be digits and position 3 the colon. The test comes before the
    // casts, so that other text does not reach them. "09:30" gives (9 * 60 + 30) / 1440.0, about
    // 0.396; a NULL time falls into the else branch and gives 0.
    QStringList digits;
    for (int at : {1, 2, 4, 5})
        digits.append(QStringLiteral("substr(%1, %2, 1) between '0' and '9'").arg(AColumn).arg(at));
    return QStringLiteral(
               "(case when length(%1) = 5 and substr(%1, 3, 1) = ':' and %2 then "
               "(cast(substr(%1, 1, 2) as integer) * 60 + cast(substr(%1, 4, 2) as integer)) / 1440.0 else 0 end)")
        .arg(AColumn, digits.join(QStringLiteral(" and ")));
}

// The daily diary's rows: each booking's vehicle row now in use (the highest sequence number),
// with the date and site of its next action: the return once the vehicle is out, else the
// pick-up.
QString DiaryRows()
{
    // The statuses from which on the return, and no longer the pick-up, decides a row's site and
    // date.
    const QString afterOut =
        QStringLiteral("upper(b.\"Status\") in ('ON HIRE', 'OVERDUE_CI', 'RETURNED', 'FINALISED')");
    // A missing sequence number counts as 1, so of two rows numbered NULL and 2 only the second
    // remains. The times are the date plus the fraction of the day, ready to be compared with the
    // current time.
    return QStringLiteral(
               "(select upper(b.\"Status\") as STATUS, "
               "case when %1 then bv.\"ReturnSite\" else bv.\"PUSite\" end as SITE, "
               "cast(case when %1 then bv.\"ReturnDate\" else bv.\"PUDate\" end as Date) as DIARY_DATE, "
               "cast(bv.\"ReturnDate\" as Date) + %2 as RETURN_TIME, "
               "cast(bv.\"PUDate\" as Date) + %3 as PICKUP_TIME "
               "from \"BookVehicle\" bv join \"Booking\" b on b.\"Booking No\" = bv.\"BookingNo\" "
               "where not exists (select 1 from \"BookVehicle\" nx where nx.\"BookingNo\" = bv.\"BookingNo\" "
               "and coalesce(nx.\"SeqNo\", 1) > coalesce(bv.\"SeqNo\", 1)))")
        .arg(afterOut, TimeFraction(QStringLiteral("bv.\"ReturnTime\"")),
             TimeFraction(QStringLiteral("bv.\"PUTime\"")));
}

// The module is the query's owner. The object name is more than a label: the dashboard writes it
// to the log when a refresh of this query fails.
TMWClientQuery* MakeQuery(TdmQuorvelWidget* AOwner, const char* AName, const QString& ASQL)
{
    auto* query = new TMWClientQuery(AOwner);
    query->setObjectName(QString::fromLatin1(AName));
    query->SetSQL(ASQL);
    return query;
}

} // namespace

TdmQuorvelWidget::TdmQuorvelWidget(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient)
{
    setObjectName(QStringLiteral("dmQuorvelWidget"));
    // Each key comes as a pair: the qualified column for selecting and grouping, and the plain
    // name under which the result offers it.
    const QString site = QStringLiteral("v.\"Current Site\"");
    const QString siteName = QStringLiteral("\"Current Site\"");
    const QString group = QStringLiteral("v.\"Group\"");
    const QString groupName = QStringLiteral("\"Group\"");
    // These are inner joins, so a vehicle whose group has no category is missing from the two
    // category statistics.
    const QString category = QStringLiteral(
        "join \"Group\" g on g.\"Group\" = v.\"Group\" "
        "join VEH_CATEGORY c on c.VEH_CATEGORY_PKEY = g.\"Category ID\"");
    // ON_HIRE is a percentage here, not a count; in qVehicleStatusBySite the same name is a number
    // of vehicles.
    qUtilSite = MakeQuery(this, "qUtilSite", UtilisationBy(site, siteName, QStringLiteral("ON_HIRE")));
    qUtilGroup = MakeQuery(this, "qUtilGroup", UtilisationBy(group, groupName, QStringLiteral("PERCENTAGE")));
    // One template serves both fleet sizes, each with its own key column.
    const QString fleetSize = QStringLiteral("select %1 as %2, count(*) as COUNT %3where %4 group by %1 order by %1");
    qFleetSize = MakeQuery(this, "qFleetSize", fleetSize.arg(site, siteName, FleetFrom(), FleetWhere()));
    qFleetSizeByGroup =
        MakeQuery(this, "qFleetSizeByGroup", fleetSize.arg(group, groupName, FleetFrom(), FleetWhere()));
    qRatePerDay = MakeQuery(this, "qRatePerDay", RatePerDayBy(group, QStringLiteral("v2.\"Group\""), groupName));
    qRatePerDayBySite = MakeQuery(
        this, "qRatePerDayBySite",
        RatePerDayBy(QStringLiteral("bv.\"PUSite\""), QStringLiteral("bv2.\"PUSite\""), QStringLiteral("\"PUSite\"")));
    // OVERDUE_PU is a booking whose pick-up time has passed: it counts with the bookings.
    const QString booked = QStringLiteral("d.STATUS in ('BOOKING', 'OVERDUE_PU', 'CHECKING OUT')");
    const QString onHire = QStringLiteral("d.STATUS in ('ON HIRE', 'OVERDUE_CI')");
    // Rows count up to the current time by their diary date, so a vehicle due back tomorrow is
    // left out. At 10:00 a return planned for 09:30 today is overdue and one for 17:00 is due.
    // Unconfirmed bookings pass whatever their date, but none of the sums includes them: they only
    // make their site appear.
    qDailyDiarySummary = MakeQuery(
        this, "qDailyDiarySummary",
        QStringLiteral(
            "select d.SITE as \"Current Site\", "
            "sum(case when %2 and d.RETURN_TIME > current_timestamp then 1 else 0 end) as DUE_TO_RETURN, "
            "sum(case when %2 and d.RETURN_TIME <= current_timestamp then 1 else 0 end) as OVERDUE_RETURN, "
            "sum(case when %3 and d.PICKUP_TIME < current_timestamp then 1 else 0 end) as OVERDUE_PICKUP, "
            "sum(case when %3 and d.PICKUP_TIME >= current_timestamp then 1 else 0 end) as DUE_TO_PICKUP, "
            "sum(case when d.STATUS in ('RETURNED', 'FINALISED') then 1 else 0 end) as NEEDS_TO_BE_CHECKED_IN "
            "from %1 d where d.STATUS in ('UNCONFIRMED', 'BOOKING', 'OVERDUE_PU', 'CHECKING OUT', "
            "'ON HIRE', 'OVERDUE_CI', 'RETURNED', 'FINALISED') and (d.DIARY_DATE <= current_timestamp or "
            "d.STATUS = 'UNCONFIRMED') group by d.SITE order by d.SITE")
            .arg(DiaryRows(), onHire, booked));
    // The subquery h has one row per vehicle on hire, and it takes precedence over the statistics:
    // a vehicle marked READY but on hire in a booking counts under ON_HIRE, or under VOR if such a
    // booking has that flag. The max keeps a vehicle with several bookings from being counted
    // twice.
    qVehicleStatusBySite = MakeQuery(
        this, "qVehicleStatusBySite",
        QStringLiteral(
            "select v.\"Current Site\", "
            "sum(case when h.REG_NO is null and vs.\"Status\" = 'AVAILABLE' then 1 else 0 end) as AVAILABLE, "
            "sum(case when h.REG_NO is null and vs.\"Status\" = 'READY' then 1 else 0 end) as READY, "
            "sum(case when h.REG_NO is null and vs.\"Status\" = 'RETURNED' then 1 else 0 end) as RETURNED, "
            "sum(case when h.REG_NO is not null and h.IS_VOR = 0 then 1 else 0 end) as ON_HIRE, "
            "sum(case when h.REG_NO is not null and h.IS_VOR <> 0 then 1 else 0 end) as VOR "
            "%1left join (select bv.\"RegistrationNo\" as REG_NO, "
            "max(case when coalesce(b.VOR, 0) <> 0 then 1 else 0 end) as IS_VOR "
            "from \"BookVehicle\" bv join \"Booking\" b on b.\"Booking No\" = bv.\"BookingNo\" "
            "where bv.\"Status\" = 'ON HIRE' group by bv.\"RegistrationNo\") h on h.REG_NO = v.\"Registration No\" "
            "where %2 group by v.\"Current Site\" order by v.\"Current Site\"")
            .arg(FleetFrom(), FleetWhere()));
    qUtilByCategory = MakeQuery(this, "qUtilByCategory",
                                UtilisationBy(QStringLiteral("c.CATEGORY"), QStringLiteral("\"Description\""),
                                              QStringLiteral("ON_HIRE"), category));
    qUtilByCategoryType =
        MakeQuery(this, "qUtilByCategoryType",
                  UtilisationBy(QStringLiteral("c.CATEGORY_TYPE"), QStringLiteral("VEHICLE_CATEGORY_TYPE"),
                                QStringLiteral("ON_HIRE"), category));
    // Binding comes last, when all the queries exist.
    BindToConnection();
}

// The dashboard pairs these by position with its charts through ChartOfQuery, so a change of order
// or number has to be made in both places.
QList<TMWClientQuery*> TdmQuorvelWidget::Queries() const
{
    return {qUtilSite,         qUtilGroup,         qFleetSize,           qFleetSizeByGroup, qRatePerDay,
            qRatePerDayBySite, qDailyDiarySummary, qVehicleStatusBySite, qUtilByCategory,   qUtilByCategoryType};
}
