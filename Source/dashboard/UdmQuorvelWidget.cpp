#include "UdmQuorvelWidget.h"

#include "middleware/mwClientQuery.h"

namespace {

// The fleet: every vehicle whose statistics row is not off fleet.
const char* FleetCondition = "vs.\"Status\" <> 'OFF_FLEET'";

QString UtilisationBy(const QString& AColumn, const QString& AAlias, const QString& AJoin = QString())
{
    return QStringLiteral(
               "select %1, round(cast(sum(case when vs.\"Status\" = 'ON HIRE' then 1 else 0 end) * 100.0 / "
               "(case when count(*) = 0 then 1 else count(*) end) as numeric), 2) as %2 "
               "from \"Vehicle Stats\" vs %3 where %4 group by %1 order by %1")
        .arg(AColumn, AAlias, AJoin, QString::fromLatin1(FleetCondition));
}

// Revenue per hire day of the on-hire booking vehicles, per group or pick-up site; the
// fleet figure scales it by the largest on-hire count over the largest fleet size among the
// groups of the rows.
QString RatePerDayBy(const QString& AColumn)
{
    return QStringLiteral(
               "select r.%1, round(cast(r.NET / (case when r.DAYS = 0 then 1 else r.DAYS end) as numeric), 2) as RENTAL_REV_PER_DAY, "
               "round(cast(r.NET / (case when r.DAYS = 0 then 1 else r.DAYS end) * "
               "(select max(g.ON_HIRE) from (select vs.\"Group\" as GRP, sum(case when vs.\"Status\" = 'ON HIRE' then 1 else 0 end) as ON_HIRE "
               "from \"Vehicle Stats\" vs where vs.\"Status\" <> 'OFF_FLEET' group by vs.\"Group\") g "
               "where g.GRP in (select bv2.\"Group\" from BOOKING_VEHICLE bv2 where bv2.\"Status\" = 'ON HIRE' and bv2.%1 = r.%1)) / "
               "(select case when max(g.FLEET) = 0 then 1 else max(g.FLEET) end from (select vs.\"Group\" as GRP, count(*) as FLEET "
               "from \"Vehicle Stats\" vs where vs.\"Status\" <> 'OFF_FLEET' group by vs.\"Group\") g "
               "where g.GRP in (select bv3.\"Group\" from BOOKING_VEHICLE bv3 where bv3.\"Status\" = 'ON HIRE' and bv3.%1 = r.%1)) as numeric), 2) "
               "as FLEET_REV_PER_DAY "
               "from (select bv.%1, "
               "sum((select coalesce(sum(cl.\"Net\"), 0) from CHARGE_LINES cl where cl.BOOKING_PKEY = bv.BOOKING_PKEY "
               "and cl.ITEM_REF in ('RENT', 'CDW'))) as NET, "
               "sum(case when round(cast(bv.CHECK_IN - bv.CHECK_OUT as numeric)) = 0 then 1 "
               "else round(cast(bv.CHECK_IN - bv.CHECK_OUT as numeric)) end) as DAYS "
               "from BOOKING_VEHICLE bv where bv.\"Status\" = 'ON HIRE' group by bv.%1) r order by r.%1")
        .arg(AColumn);
}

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
    qUtilSite = MakeQuery(this, "qUtilSite", UtilisationBy(QStringLiteral("vs.\"Current Site\""), QStringLiteral("ON_HIRE")));
    qUtilGroup = MakeQuery(this, "qUtilGroup", UtilisationBy(QStringLiteral("vs.\"Group\""), QStringLiteral("PERCENTAGE")));
    qFleetSize = MakeQuery(this, "qFleetSize",
                           QStringLiteral("select vs.\"Current Site\", count(*) as COUNT from \"Vehicle Stats\" vs where %1 "
                                          "group by vs.\"Current Site\" order by vs.\"Current Site\"")
                               .arg(QString::fromLatin1(FleetCondition)));
    qFleetSizeByGroup = MakeQuery(this, "qFleetSizeByGroup",
                                  QStringLiteral("select vs.\"Group\", count(*) as COUNT from \"Vehicle Stats\" vs where %1 "
                                                 "group by vs.\"Group\" order by vs.\"Group\"")
                                      .arg(QString::fromLatin1(FleetCondition)));
    qRatePerDay = MakeQuery(this, "qRatePerDay", RatePerDayBy(QStringLiteral("\"Group\"")));
    qRatePerDayBySite = MakeQuery(this, "qRatePerDayBySite", RatePerDayBy(QStringLiteral("\"PUSite\"")));
    qDailyDiarySummary = MakeQuery(
        this, "qDailyDiarySummary",
        QStringLiteral(
            "select d.\"Current Site\", "
            "sum(case when upper(d.\"Status\") in ('ON HIRE', 'OVERDUE_CI') and d.RETURN_TIME > current_timestamp then 1 else 0 end) as DUE_TO_RETURN, "
            "sum(case when upper(d.\"Status\") in ('ON HIRE', 'OVERDUE_CI') and d.RETURN_TIME <= current_timestamp then 1 else 0 end) as OVERDUE_RETURN, "
            "sum(case when upper(d.\"Status\") in ('BOOKING', 'CHECKING OUT') and d.PICKUP_TIME < current_timestamp then 1 else 0 end) as OVERDUE_PICKUP, "
            "sum(case when upper(d.\"Status\") in ('BOOKING', 'CHECKING OUT') and d.PICKUP_TIME >= current_timestamp then 1 else 0 end) as DUE_TO_PICKUP, "
            "sum(case when upper(d.\"Status\") in ('RETURNED', 'FINALISED') then 1 else 0 end) as NEEDS_TO_BE_CHECKED_IN "
            "from DAILY_DIARY_LIST d where upper(d.\"Status\") in ('UNCONFIRMED', 'BOOKING', 'OVERDUE_PU', 'CHECKING OUT', "
            "'ON HIRE', 'OVERDUE_CI', 'RETURNED', 'FINALISED') and (d.DIARY_DATE <= current_timestamp or "
            "upper(d.\"Status\") = 'UNCONFIRMED') group by d.\"Current Site\" order by d.\"Current Site\""));
    qVehicleStatusBySite = MakeQuery(
        this, "qVehicleStatusBySite",
        QStringLiteral(
            "select vs.\"Current Site\", "
            "sum(case when bv.VEHICLE_PKEY is null and vs.\"Status\" = 'AVAILABLE' then 1 else 0 end) as AVAILABLE, "
            "sum(case when bv.VEHICLE_PKEY is null and vs.\"Status\" = 'READY' then 1 else 0 end) as READY, "
            "sum(case when bv.VEHICLE_PKEY is null and vs.\"Status\" = 'RETURNED' then 1 else 0 end) as RETURNED, "
            "sum(case when bv.VEHICLE_PKEY is not null and coalesce(bv.VOR, 0) = 0 then 1 else 0 end) as ON_HIRE, "
            "sum(case when bv.VEHICLE_PKEY is not null and coalesce(bv.VOR, 0) <> 0 then 1 else 0 end) as VOR "
            "from \"Vehicle Stats\" vs left join (select VEHICLE_PKEY, max(VOR) as VOR from BOOKING_VEHICLE "
            "where \"Status\" = 'ON HIRE' group by VEHICLE_PKEY) bv on bv.VEHICLE_PKEY = vs.VEHICLE_PKEY "
            "where %1 group by vs.\"Current Site\" order by vs.\"Current Site\"")
            .arg(QString::fromLatin1(FleetCondition)));
    qUtilByCategory = MakeQuery(this, "qUtilByCategory",
                                UtilisationBy(QStringLiteral("c.CATEGORY"), QStringLiteral("ON_HIRE"),
                                              QStringLiteral("join \"Group\" g on g.\"Group\" = vs.\"Group\" "
                                                             "join VEH_CATEGORY c on c.VEH_CATEGORY_PKEY = g.VEH_CATEGORY_PKEY"))
                                    .replace(QStringLiteral("select c.CATEGORY,"), QStringLiteral("select c.CATEGORY as \"Description\",")));
    qUtilByCategoryType = MakeQuery(this, "qUtilByCategoryType",
                                    UtilisationBy(QStringLiteral("c.CATEGORY_TYPE"), QStringLiteral("ON_HIRE"),
                                                  QStringLiteral("join \"Group\" g on g.\"Group\" = vs.\"Group\" "
                                                                 "join VEH_CATEGORY c on c.VEH_CATEGORY_PKEY = g.VEH_CATEGORY_PKEY"))
                                        .replace(QStringLiteral("select c.CATEGORY_TYPE,"),
                                                 QStringLiteral("select c.CATEGORY_TYPE as VEHICLE_CATEGORY_TYPE,")));
    BindToConnection();
}

QList<TMWClientQuery*> TdmQuorvelWidget::Queries() const
{
    return {qUtilSite, qUtilGroup, qFleetSize, qFleetSizeByGroup, qRatePerDay, qRatePerDayBySite, qDailyDiarySummary,
            qVehicleStatusBySite, qUtilByCategory, qUtilByCategoryType};
}
