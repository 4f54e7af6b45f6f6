/*
 * Reads and changes vehicle records through services and named procedures, which the last function
 * registers with the rights they need. Much of the work is on a history table of periods: endOpen
 * closes open ones, createPeriod closes and then opens, and alterFleet moves one end of the latest
 * fleet period. The handlers read their arguments by position and check the required ones before
 * they write. changeRegistration opens a transaction of its own and uses createPeriod inside it.
 * Failures leave as exceptions.
 */
#include "AppServer/VehicleServices.h"
#include "AppServer/ServiceArgs.h"

#include "AppServer/AppServer.h"
#include "AppServer/QueryService.h"
#include "AppServer/RecordSites.h"
#include "AppServer/ServerRights.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"
#include "AppServer/ServerTransaction.h"
#include "contracts/VehicleServiceContract.h"

#include <QUuid>

namespace {

// 31/12/9999: the end of a period that is still open.
constexpr double OpenEnd = 2958465.0;

// The test trims, but the text is returned as it came, spaces included. A caller that compares it
// has to trim it, as changeRegistration does with the new plate.
QString requiredArg(const QVariantList& args, int i, const char* what)
{
    const QString text = TextArg(args, i);
    if (text.trimmed().isEmpty())
        throw Exception(QStringLiteral("A %1 is required").arg(QLatin1String(what)));
    return text;
}

// Takes a TDateTime as it is, and a value that converts to a number as a serial day: 45000.5 is
// noon on 15/03/2023. A date written out as text does not convert and is refused like a missing
// one.
TDateTime momentArg(const QVariantList& args, int i)
{
    const QVariant v = args.value(i);
    if (!v.isValid() || v.isNull())
        throw Exception(QStringLiteral("A date is required"));
    if (v.canConvert<TDateTime>() && v.metaType() == QMetaType::fromType<TDateTime>())
        return v.value<TDateTime>();
    bool ok = false;
    const double serial = v.toDouble(&ok);
    if (!ok)
        throw Exception(QStringLiteral("A date is required"));
    return TDateTime(serial);
}

QVariant getVehicleData(TServiceContext& ctx, const QVariantList& args)
{
    namespace Data = VehicleServiceContract::GetVehicleData;
    const QString registration = requiredArg(args, Position(Data::Arg::RegistrationNo), "registration");
    // The match is on "Registration No", which changeRegistration leaves alone, so a vehicle that
    // shows a new plate is still found under its registration and not under that plate.
    const TResultSet vehicle = RunStatement(
        ctx, QStringLiteral("select * from \"Vehicle\" where \"Registration No\" = :iRegNo"), {registration});
    const TResultSet stats = RunStatement(
        ctx, QStringLiteral("select * from \"Vehicle Stats\" where \"Registration No\" = :iRegNo"), {registration});
    return Packed<Data::Reply>({{Data::Reply::Vehicle, ResultSetToStream(vehicle, true)},
                                {Data::Reply::Stats, ResultSetToStream(stats, true)}});
}

QVariant doesVehicleExist(TServiceContext& ctx, const QVariantList& args)
{
    const QString registration =
        requiredArg(args, Position(VehicleServiceContract::DoesVehicleExist::Arg::RegistrationNo), "registration");
    const TResultSet rs = RunStatement(
        ctx, QStringLiteral("select count(*) from \"Vehicle\" where \"Registration No\" = :iRegNo"), {registration});
    return !rs.Rows.isEmpty() && rs.Rows[0].value(0).toLongLong() > 0;
}

// Ends the periods of the resource that are still open at the moment; an empty type means those of
// every type. With the moment 45000, a period from 44900 to 2958465 now ends at 45000, one that
// starts at 45010 ends at 45010, and one that ended at 44950 is left alone.
void endOpen(TServiceContext& ctx, const QString& resource, const QString& type, TDateTime moment)
{
    // A period that starts after the moment keeps its start: it ends where it begins.
    const QString typeCondition =
        type.isEmpty() ? QString() : QStringLiteral(" and RESOURCE_AVAILABILITY_TYPE_PKEY = :iType");
    const QVariant at = QVariant::fromValue(moment);
    // The values follow the order of the placeholders in the finished text: the moment twice, the
    // resource, the type when there is one, then the moment again. Adding or moving a condition
    // means changing both.
    QVariantList values{at, at, QVariant(resource)};
    if (!type.isEmpty())
        values.append(type);
    RunStatement(
        ctx,
        QStringLiteral(
            "update RESOURCE_AVAILABILITY set END_DT = case when START_DT > :iMoment then START_DT else :iMoment2 end "
            "where RESOURCE_PKEY = :iResource")
            + typeCondition + QStringLiteral(" and END_DT > :iMoment3"),
        values + QVariantList{at});
}

TResultSet createPeriod(TServiceContext& ctx, const QVariantList& args)
{
    const QString resource = requiredArg(args, 0, "resource key");
    const QString type = requiredArg(args, 2, "period type");
    const TDateTime start = momentArg(args, 4);
    // The old period must end before the insert. In the other order the new row, open and of the
    // same resource and type, would match endOpen as well and end at its own start. The required
    // arguments are read above, so a missing one raises before a period is ended.
    endOpen(ctx, resource, type, start);
    RunStatement(
        ctx,
        QStringLiteral("insert into RESOURCE_AVAILABILITY (RESOURCE_AVAILABILITY_PKEY, RESOURCE_PKEY, RESOURCE_REF, "
                       "RESOURCE_AVAILABILITY_TYPE_PKEY, START_DT, END_DT, CONTEXT2, ASCOCIATED_REC_TYPE, "
                       "ASCOCIATED_REC_PKEY, NOTES) "
                       "values (:k, :r, :ref, :t, :s, :e, :c, :at, :ak, :n)"),
        {QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), resource, TextArg(args, 1), type,
         QVariant::fromValue(start), QVariant::fromValue(TDateTime(OpenEnd)), TextArg(args, 3), TextArg(args, 5),
         TextArg(args, 6), TextArg(args, 7)});
    return {};
}

// The latest "FLEET" period of the resource; empty when it has none.
QString latestFleetPeriod(TServiceContext& ctx, const QString& resource)
{
    const TResultSet rs = RunStatement(
        ctx,
        QStringLiteral("select top 1 RESOURCE_AVAILABILITY_PKEY from RESOURCE_AVAILABILITY where RESOURCE_PKEY = :r "
                       "and RESOURCE_AVAILABILITY_TYPE_PKEY = 'FLEET' order by START_DT desc"),
        {resource});
    return rs.Rows.isEmpty() ? QString() : rs.Rows[0].value(0).toString();
}

// Writes the date into one column of the latest fleet period. The column name becomes part of the
// SQL text, so it must be a fixed name from the code; the registrations below pass START_DT and
// END_DT.
TResultSet alterFleet(TServiceContext& ctx, const QVariantList& args, const char* column)
{
    const QString resource = requiredArg(args, 0, "resource key");
    const TDateTime date = momentArg(args, 1);
    const QString period = latestFleetPeriod(ctx, resource);
    if (period.isEmpty())
        throw Exception(QStringLiteral("Vehicle %1 has no fleet period").arg(resource));
    RunStatement(ctx,
                 QStringLiteral("update RESOURCE_AVAILABILITY set %1 = :d where RESOURCE_AVAILABILITY_PKEY = :k")
                     .arg(QLatin1String(column)),
                 {QVariant::fromValue(date), period});
    return {};
}

TResultSet checkIn(TServiceContext& ctx, const QVariantList& args)
{
    const QString registration = requiredArg(args, 0, "registration");
    const QString bookVehicle = TextArg(args, 1);
    const QString fuel = TextArg(args, 2);
    // A missing or non-numeric mileage becomes 0 here and does not raise.
    const qlonglong mileage = args.value(3).toLongLong();
    TRecordSites::Require(ctx, QStringLiteral("BookVehicle"), QStringLiteral("BKVeh"), bookVehicle,
                          TServerRights::SitesOf(ctx));
    // The total does not go down: with 50000 stored, a check-in at 49000 keeps 50000 and one at
    // 51000 stores 51000, while a null takes the new value. The comparison is part of the
    // statement, so no separate read is needed.
    const TResultSet stats = RunStatement(ctx,
                                          QStringLiteral("update \"Vehicle Stats\" set current_fuel_level = :f, "
                                                         "\"Miles to Date\" = case when \"Miles to Date\" is null or "
                                                         "\"Miles to Date\" < :m then :m2 else \"Miles to Date\" end "
                                                         "where \"Registration No\" = :r"),
                                          {fuel, mileage, mileage, registration});
    if (stats.RowsAffected == 0)
        throw Exception(QStringLiteral("Vehicle %1 not found").arg(registration));
    // A check-in without a booking vehicle ends with the statistics. With one, the booking row
    // takes the mileage as given, even when the total above was kept.
    if (!bookVehicle.trimmed().isEmpty())
        RunStatement(
            ctx,
            QStringLiteral("update \"BookVehicle\" set ci_fuel_level = :f, \"CI Mileage\" = :m where \"BKVeh\" = :k"),
            {fuel, mileage, bookVehicle});
    return {};
}

// The plate a vehicle shows, its fleet history and every booking row of its registration
// change together: a failure anywhere leaves all three as they were.
QVariant changeRegistration(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = VehicleServiceContract::ChangeRegistration::Arg;
    const QString stockCode = requiredArg(args, Position(Arg::StockCode), "vehicle stock code");
    const QString registration = requiredArg(args, Position(Arg::RegistrationNo), "registration");
    const QString oldPlate = TextArg(args, Position(Arg::OldPlate));
    const QString newPlate = requiredArg(args, Position(Arg::NewPlate), "new registration");
    const QString notes = TextArg(args, Position(Arg::Notes));
    const TDateTime moment = momentArg(args, Position(Arg::Moment));
    // The reads and writes from here on belong to one transaction. Leaving without Commit, by an
    // exception or by the early return below, keeps no change.
    TServerTransaction transaction(ctx);
    // The plate the vehicle already shows is no change: nothing is written.
    const TResultSet shown =
        RunStatement(ctx,
                     QStringLiteral("select CURRENT_REG_NO from \"Vehicle\" where \"Vehicle Stock Code\" = :s "
                                    "and \"Registration No\" = :r"),
                     {stockCode, registration});
    // A request repeated after it went through therefore ends here as a success and adds no second
    // history period.
    if (!shown.Rows.isEmpty() && shown.Rows[0].value(0).toString().trimmed() == newPlate.trimmed())
        return true;
    // Any other vehicle's registration or shown plate is in use.
    const TResultSet inUse =
        RunStatement(ctx,
                     QStringLiteral("select count(*) from \"Vehicle\" where \"Vehicle Stock Code\" <> :s "
                                    "and (trim(\"Registration No\") = :p or trim(CURRENT_REG_NO) = :q)"),
                     {stockCode, newPlate.trimmed(), newPlate.trimmed()});
    // The vehicle's own row is left out by its stock code, so it can go back to showing the plate
    // that is its registration.
    if (!inUse.Rows.isEmpty() && inUse.Rows[0].value(0).toLongLong() > 0)
        throw Exception(
            QStringLiteral("Registration number %1 already exsits you must either defleet or change the registration "
                           "number of the existing before continuing")
                .arg(newPlate));
    const QString type = QStringLiteral("CHANGE_CURRENT_REG_NO");
    // createPeriod also ends an open period of this type, left by an earlier change. Fleet periods
    // have another type and stay as they are.
    createPeriod(ctx, {stockCode, newPlate, type, QString(), QVariant::fromValue(moment), QString(), QString(),
                       QStringLiteral("Changed Reg No from ") + oldPlate + QStringLiteral(" to ") + newPlate
                           + QStringLiteral(".") + notes});
    // Booking rows are found by the registration, which stays fixed, and not by the old plate,
    // which goes into the history note alone.
    RunStatement(
        ctx,
        QStringLiteral(
            "update \"BookVehicle\" set CURRENT_REG_NO = :icurrent_reg_no where \"RegistrationNo\" = :ireg_no"),
        {newPlate, registration});
    const TResultSet vehicle = RunStatement(ctx,
                                            QStringLiteral("update \"Vehicle\" set CURRENT_REG_NO = :p where \"Vehicle "
                                                           "Stock Code\" = :s and \"Registration No\" = :r"),
                                            {newPlate, stockCode, registration});
    // No row means that the stock code and the registration do not belong to one vehicle. Raising
    // before Commit undoes the period and the booking rows written above.
    if (vehicle.RowsAffected == 0)
        throw Exception(QStringLiteral("Vehicle %1 not found").arg(stockCode));
    transaction.Commit();
    return true;
}

} // namespace

// The two reads are open to any user, changes to vehicles and their periods need @vehicles, and
// the check-in needs @bookings.
void RegisterVehicleServices(TAppServer& AServer)
{
    AServer.Services().Register(VehicleServiceContract::GetVehicleData::Call, getVehicleData, TServiceRight::AnyUser());
    AServer.Services().Register(VehicleServiceContract::DoesVehicleExist::Call, doesVehicleExist,
                                TServiceRight::AnyUser());
    AServer.Services().Register(VehicleServiceContract::ChangeRegistration::Call, changeRegistration,
                                TServiceRight::AnyOf({QStringLiteral("@vehicles")}));
    TProcedureRegistry& procedures = AServer.Procedures();
    procedures.Register(QStringLiteral("create_resource_availability"), createPeriod,
                        TServiceRight::AnyOf({QStringLiteral("@vehicles")}));
    procedures.Register(
        QStringLiteral("end_resource_availability"),
        [](TServiceContext& ctx, const QVariantList& args) {
            endOpen(ctx, requiredArg(args, 0, "resource key"), requiredArg(args, 1, "period type"), momentArg(args, 2));
            return TResultSet{};
        },
        TServiceRight::AnyOf({QStringLiteral("@vehicles")}));
    procedures.Register(
        QStringLiteral("end_all_resource_availability"),
        [](TServiceContext& ctx, const QVariantList& args) {
            // The empty type makes endOpen drop its type condition.
            endOpen(ctx, requiredArg(args, 0, "resource key"), QString(), momentArg(args, 1));
            return TResultSet{};
        },
        TServiceRight::AnyOf({QStringLiteral("@vehicles")}));
    procedures.Register(
        QStringLiteral("RESOURCE_AVAIL_ALTER_START"),
        [](TServiceContext& ctx, const QVariantList& args) { return alterFleet(ctx, args, "START_DT"); },
        TServiceRight::AnyOf({QStringLiteral("@vehicles")}));
    procedures.Register(
        QStringLiteral("RESOURCE_AVAILABILITY_ALTER_END"),
        [](TServiceContext& ctx, const QVariantList& args) { return alterFleet(ctx, args, "END_DT"); },
        TServiceRight::AnyOf({QStringLiteral("@vehicles")}));
    procedures.Register(QStringLiteral("VEHICLE_CHECK_IN"), checkIn,
                        TServiceRight::AnyOf({QStringLiteral("@bookings")}));
}
