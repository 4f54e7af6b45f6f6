/*
 * Drives the server's vehicle functions through a client and checks what they leave in the
 * database, on two SQL backends. Some calls go to srvVehicle by function name; others are execute
 * procedure statements or texts from the queries table. The fixture's Exec writes, Rows flattens a
 * result into one string, and Periods does the same for the availability periods of one resource.
 * In the longer tests a step builds on the rows left by the step before, so the order of the calls
 * matters.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"
#include "vcl/DateTime.h"

namespace {

class VehicleServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // In a skipped test no server client is made, and m_client stays null.
        if (!IsSkipped())
            m_client = NewClient();
    }

    void Exec(const QString& sql, const QVariantList& values = {}) { ExecOnServer(m_client->Client, sql, values); }

    // The rows of a statement as "a|b;c|d", dates as day serials with four decimals.
    QString Rows(const QString& sql, const QVariantList& values = {})
    {
        TMWClientQuery q;
        q.SetClient(&m_client->Client);
        q.SetSQL(sql);
        // Values are bound by position, so they must follow the order of the named parameters in
        // the text, and there must not be more of them than parameters.
        for (int i = 0; i < values.size(); ++i)
            q.Params()[i].Value = values[i];
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList cells;
            for (int f = 0; f < q.Fields().Count(); ++f) {
                TField* field = q.Fields()[f];
                // Four decimals of a day are about 8.6 seconds, fine enough for the times used
                // here and coarse enough to hide rounding in the stored value: 08:00 reads as
                // .3333.
                cells.append(field->DataType() == ftDateTime ? QString::number(field->AsFloat(), 'f', 4)
                                                             : field->AsString());
            }
            rows.append(cells.join(u'|'));
        }
        // No rows give an empty string, which the registration test uses to show that nothing was
        // written.
        return rows.join(u';');
    }

    // Sorting by start and then by type gives periods that begin together a fixed order, FLEET
    // before SITE.
    QString Periods(const QString& resource)
    {
        return Rows(
            QStringLiteral(
                "select RESOURCE_AVAILABILITY_TYPE_PKEY, START_DT, END_DT, CONTEXT2, NOTES from RESOURCE_AVAILABILITY "
                "where RESOURCE_PKEY = :r order by START_DT, RESOURCE_AVAILABILITY_TYPE_PKEY"),
            {resource});
    }

    std::unique_ptr<TTestClient> m_client;
};

TEST_P(VehicleServicesTest, VehicleDataGivesBothRowsOfTheRegistrationAndEmptySetsForAnUnknownOne)
{
    QV_REQUIRE_DATABASE(*m_db);
    const QVariantList reply = m_client->Client
                                   .Request(QStringLiteral("srvVehicle"), QString(), QStringLiteral("GETVEHICLEDATA"),
                                            {QStringLiteral("DM24 ABC")})
                                   .toList();
    // The first part is the vehicle row, the second its statistics row; both are tables packed in
    // a variant.
    ASSERT_EQ(reply.size(), 2);
    TkbmMemTable vehicle, stats;
    vehicle.LoadFromVariant(reply[0]);
    stats.LoadFromVariant(reply[1]);
    ASSERT_EQ(vehicle.RecordCount(), 1);
    EXPECT_EQ(vehicle.FieldByName(QStringLiteral("Vehicle Stock Code"))->AsString(), QStringLiteral("DEMO1"));
    ASSERT_EQ(stats.RecordCount(), 1);
    EXPECT_EQ(stats.FieldByName(QStringLiteral("Status"))->AsString(), QStringLiteral("AVAILABLE"));

    const QVariantList unknown = m_client->Client
                                     .Request(QStringLiteral("srvVehicle"), QString(), QStringLiteral("GETVEHICLEDATA"),
                                              {QStringLiteral("NO SUCH")})
                                     .toList();
    ASSERT_EQ(unknown.size(), 2);
    // An unknown registration still gives two open tables with their columns, only without rows,
    // so a caller can look up fields without a special case.
    for (const QVariant& part : unknown) {
        TkbmMemTable t;
        t.LoadFromVariant(part);
        EXPECT_TRUE(t.Active());
        EXPECT_EQ(t.RecordCount(), 0);
        EXPECT_TRUE(t.Fields().FindField(QStringLiteral("Registration No")));
    }
    // The match is exact: "dm24 xyz" does not find DM24 XYZ, although the lookup service ignores
    // case.
    for (const auto& [registration, exists] :
         {std::pair{"DM24 XYZ", true}, std::pair{"dm24 xyz", false}, std::pair{"NO SUCH", false}})
        EXPECT_EQ(m_client->Client
                      .Request(QStringLiteral("srvVehicle"), QString(), QStringLiteral("DOESVEHICLEEXIST"),
                               {QString::fromLatin1(registration)})
                      .toBool(),
                  exists)
            << registration;
    // A null registration is an error, not an unknown vehicle with empty sets.
    EXPECT_THROW(m_client->Client.Request(QStringLiteral("srvVehicle"), QString(), QStringLiteral("GETVEHICLEDATA"),
                                          {QString()}),
                 EMWServerError);
}

TEST_P(VehicleServicesTest, PeriodProceduresOpenEndAndMoveTheFleetHistory)
{
    QV_REQUIRE_DATABASE(*m_db);
    const TDateTime t1 = EncodeDateTime(2025, 3, 14, 8, 0, 0, 0);
    const TDateTime t2 = EncodeDateTime(2025, 6, 1, 12, 0, 0, 0);
    const QString create = QStringLiteral(
        "execute procedure create_resource_availability(:res_pkey, :res_ref, :res_type, :res_context, :dt, "
        ":ASS_REC_TYPE, :ASS_REC_PKEY, :NOTES)");
    // FLEET and SITE start at the same moment and both stay open: only a new period of the same
    // type ends an earlier one.
    Exec(create, {QStringLiteral("#9"), QStringLiteral("AB12CDE"), QStringLiteral("FLEET"), QString(),
                  QVariant::fromValue(t1), QString(), QString(), QString()});
    Exec(create, {QStringLiteral("#9"), QStringLiteral("AB12CDE"), QStringLiteral("SITE"), QStringLiteral("HQ"),
                  QVariant::fromValue(t1), QString(), QString(), QString()});
    // A second site period ends the first where it starts.
    Exec(create, {QStringLiteral("#9"), QStringLiteral("AB12CDE"), QStringLiteral("SITE"), QStringLiteral("NTH"),
                  QVariant::fromValue(t2), QString(), QString(), QString()});
    const QString s1 = QString::number(t1.Value(), 'f', 4), s2 = QString::number(t2.Value(), 'f', 4);
    // 2958465 is the day serial of 31 December 9999 and marks a period as open. With t1 as
    // 45730.3333 and t2 as 45809.5000, the HQ period runs from the first to the second and NTH
    // from the second onwards. The FLEET row has no context, hence the two bars in a row.
    EXPECT_EQ(Periods(QStringLiteral("#9")),
              QStringLiteral("FLEET|%1|2958465.0000||;SITE|%1|%2|HQ|;SITE|%2|2958465.0000|NTH|").arg(s1, s2));

    const TDateTime t3 = EncodeDateTime(2025, 7, 1, 9, 30, 0, 0);
    Exec(QStringLiteral("execute procedure end_resource_availability(:res_pkey, :res_type, :dt)"),
         {QStringLiteral("#9"), QStringLiteral("SITE"), QVariant::fromValue(t3)});
    // The comparison is strict, so a period ended exactly at t3 no longer counts. HQ ended in June
    // and NTH has just been ended, which leaves only FLEET.
    EXPECT_EQ(
        Rows(QStringLiteral("select count(*) from RESOURCE_AVAILABILITY where RESOURCE_PKEY = '#9' and END_DT > :d"),
             {QVariant::fromValue(t3)}),
        QStringLiteral("1"));
    const TDateTime t4 = EncodeDateTime(2025, 8, 1, 0, 0, 0, 0);
    // This one takes no type: it also ends the FLEET period, so none runs past t4.
    Exec(QStringLiteral("execute procedure end_all_resource_availability(:res_pkey, :dt)"),
         {QStringLiteral("#9"), QVariant::fromValue(t4)});
    EXPECT_EQ(
        Rows(QStringLiteral("select count(*) from RESOURCE_AVAILABILITY where RESOURCE_PKEY = '#9' and END_DT > :d"),
             {QVariant::fromValue(t4)}),
        QStringLiteral("0"));

    // The new start lies before the old one (10 instead of 14 March) and the new end after it (1
    // September instead of 1 August), so both moves widen a period that has already ended.
    const TDateTime start = EncodeDateTime(2025, 3, 10, 8, 0, 0, 0), end = EncodeDateTime(2025, 9, 1, 17, 0, 0, 0);
    Exec(QStringLiteral("EXECUTE PROCEDURE RESOURCE_AVAIL_ALTER_START(:resourcePkey, :new_date)"),
         {QStringLiteral("#9"), QVariant::fromValue(start)});
    Exec(QStringLiteral("EXECUTE PROCEDURE RESOURCE_AVAILABILITY_ALTER_END(:resourcePkey, :new_date)"),
         {QStringLiteral("#9"), QVariant::fromValue(end)});
    EXPECT_EQ(Rows(QStringLiteral("select START_DT, END_DT from RESOURCE_AVAILABILITY where RESOURCE_PKEY = '#9' and "
                                  "RESOURCE_AVAILABILITY_TYPE_PKEY = 'FLEET'")),
              QString::number(start.Value(), 'f', 4) + u'|' + QString::number(end.Value(), 'f', 4));
    // A vehicle without a fleet period is refused.
    EXPECT_THROW(Exec(QStringLiteral("EXECUTE PROCEDURE RESOURCE_AVAIL_ALTER_START(:resourcePkey, :new_date)"),
                      {QStringLiteral("#none"), QVariant::fromValue(start)}),
                 EMWServerError);
    // The history names the period types.
    TMWClientQuery history;
    history.SetClient(&m_client->Client);
    history.SetSQL(
        QStringLiteral("select * from queries where query_name = 'UdmVehicle.resource_availability_history'"));
    history.Open();
    ASSERT_EQ(history.RecordCount(), 1);
    // Rows puts a semicolon between rows, so two of them mean three periods for DEMO1. The stored
    // text takes the stock code as its one parameter.
    EXPECT_EQ(Rows(history.FieldByName(QStringLiteral("query_str"))->AsString(), {QStringLiteral("DEMO1")}).count(u';'),
              2);
}

TEST_P(VehicleServicesTest, CheckInWritesFuelAndMileageToTheStatisticsAndTheBookingVehicleRow)
{
    QV_REQUIRE_DATABASE(*m_db);
    // The booking row has to exist first, since the check-in finds it by its key bv-1.
    Exec(
        QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"RegistrationNo\", \"Status\") values "
                       "('bv-1', 'B1', 'DM24 ABC', 'RETURNED')"));
    const QString call = QStringLiteral("execute procedure VEHICLE_CHECK_IN(:iregNo, :bkVehId, :ifuel, :iMileage)");
    Exec(call, {QStringLiteral("DM24 ABC"), QStringLiteral("bv-1"), QStringLiteral("4/8"), 12345});
    const QString stats = QStringLiteral(
        "select \"Miles to Date\", current_fuel_level, \"Status\" from \"Vehicle Stats\" where \"Registration No\" = "
        "'DM24 ABC'");
    const QString row =
        QStringLiteral("select \"CI Mileage\", ci_fuel_level from \"BookVehicle\" where \"BKVeh\" = 'bv-1'");
    // The mileage and fuel reach both tables, and the vehicle's status still reads AVAILABLE.
    EXPECT_EQ(Rows(stats), QStringLiteral("12345|4/8|AVAILABLE"));
    EXPECT_EQ(Rows(row), QStringLiteral("12345|4/8"));
    // A lower reading never winds the vehicle's mileage back; the booking row keeps what was read.
    Exec(call, {QStringLiteral("DM24 ABC"), QStringLiteral("bv-1"), QStringLiteral("2/8"), 12000});
    // 12000 is below the stored 12345, so the mileage stays, while the fuel level follows the
    // newer reading down to 2/8.
    EXPECT_EQ(Rows(stats), QStringLiteral("12345|2/8|AVAILABLE"));
    EXPECT_EQ(Rows(row), QStringLiteral("12000|2/8"));
    // The booking row bv-1 exists here, so the unknown registration alone is enough for a refusal.
    EXPECT_THROW(Exec(call, {QStringLiteral("NO SUCH"), QStringLiteral("bv-1"), QStringLiteral("2/8"), 1}),
                 EMWServerError);
}

TEST_P(VehicleServicesTest, ARegistrationChangeMovesThePlateHistoryAndBookingRowsTogetherOrNotAtAll)
{
    QV_REQUIRE_DATABASE(*m_db);
    // The vehicle now shows a plate that differs from its registration DM24 ABC, so a change that
    // used one column for the other would be noticed.
    Exec(QStringLiteral("update \"Vehicle\" set CURRENT_REG_NO = 'AB12CDE' where \"Vehicle Stock Code\" = 'DEMO1'"));
    for (const char* key : {"bv-1", "bv-2"})
        Exec(
            QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"RegistrationNo\", CURRENT_REG_NO) "
                           "values (:k, 'B1', 'DM24 ABC', 'AB12CDE')"),
            {QString::fromLatin1(key)});
    const TDateTime moment = EncodeDateTime(2025, 6, 1, 10, 0, 0, 0);
    // The arguments are stock code, registration, old plate, new plate, note and moment. The
    // registration and the old plate are fixed, so the old plate is still AB12CDE in later calls
    // when the vehicle shows something else. The note begins with a blank because it is appended
    // to a sentence that ends in a full stop.
    auto change = [&](const QString& AStockCode, const QString& APlate) {
        return m_client->Client.Request(QStringLiteral("srvVehicle"), QString(), QStringLiteral("CHANGEREGISTRATION"),
                                        {AStockCode, QStringLiteral("DM24 ABC"), QStringLiteral("AB12CDE"), APlate,
                                         QStringLiteral(" Cherished plate"), QVariant::fromValue(moment)});
    };
    const QString plates = QStringLiteral(
        "select CURRENT_REG_NO from \"BookVehicle\" where \"RegistrationNo\" = 'DM24 ABC' order by \"BKVeh\"");
    // The end date condition picks a period still running after the moment of the change.
    const QString history = QStringLiteral(
        "select RESOURCE_REF, NOTES from RESOURCE_AVAILABILITY where RESOURCE_AVAILABILITY_TYPE_PKEY = "
        "'CHANGE_CURRENT_REG_NO' and RESOURCE_PKEY = :r and END_DT > :d");

    // The last write finds no vehicle: the period and the booking rows written before it are undone.
    EXPECT_THROW(change(QStringLiteral("NO SUCH"), QStringLiteral("CH1.cherished")), EMWServerError);
    // The call names the real registration DM24 ABC, so the booking rows do match and would keep
    // the new plate if the transaction were not rolled back.
    EXPECT_EQ(Rows(plates), QStringLiteral("AB12CDE;AB12CDE"));
    EXPECT_EQ(Rows(history, {QStringLiteral("NO SUCH"), QVariant::fromValue(moment)}), QString());

    // A plate another vehicle shows is refused before anything is written.
    try {
        // A try block instead of EXPECT_THROW, because the message is checked too. It is compared
        // letter for letter, so the wording here and in the server must change together.
        change(QStringLiteral("DEMO1"), QStringLiteral("DM24 XYZ"));
        ADD_FAILURE() << "a plate in use was taken";
    } catch (const EMWServerError& e) {
        EXPECT_TRUE(e.Message().contains(
            QStringLiteral("Registration number DM24 XYZ already exsits you must either defleet or change the "
                           "registration number of the existing before continuing")));
    }
    EXPECT_EQ(Rows(plates), QStringLiteral("AB12CDE;AB12CDE"));

    EXPECT_TRUE(change(QStringLiteral("DEMO1"), QStringLiteral("CH1.cherished")).toBool());
    EXPECT_EQ(Rows(plates), QStringLiteral("CH1.cherished;CH1.cherished"));
    // Only the shown plate changes. "Registration No" stays DM24 ABC, the value by which the
    // booking rows are found.
    EXPECT_EQ(
        Rows(QStringLiteral(
            "select CURRENT_REG_NO, \"Registration No\" from \"Vehicle\" where \"Vehicle Stock Code\" = 'DEMO1'")),
        QStringLiteral("CH1.cherished|DM24 ABC"));
    EXPECT_EQ(Rows(history, {QStringLiteral("DEMO1"), QVariant::fromValue(moment)}),
              QStringLiteral("CH1.cherished|Changed Reg No from AB12CDE to CH1.cherished. Cherished plate"));

    // The plate the vehicle already shows is no change: nothing is written.
    const QString allHistory = QStringLiteral(
        "select count(*) from RESOURCE_AVAILABILITY where RESOURCE_AVAILABILITY_TYPE_PKEY = "
        "'CHANGE_CURRENT_REG_NO' and RESOURCE_PKEY = 'DEMO1'");
    const QString periods = Rows(allHistory);
    // The marker shows a stray write to the booking rows, which the period count alone would miss.
    Exec(QStringLiteral("update \"BookVehicle\" set CURRENT_REG_NO = 'kept' where \"RegistrationNo\" = 'DM24 ABC'"));
    // The call still passes AB12CDE as the old plate, so the server must compare with the plate
    // stored for the vehicle to see that nothing changes. A trailing blank makes no difference.
    for (const char* own : {"CH1.cherished", "CH1.cherished "})
        EXPECT_TRUE(change(QStringLiteral("DEMO1"), QString::fromLatin1(own)).toBool()) << own;
    EXPECT_EQ(Rows(allHistory), periods);
    EXPECT_EQ(Rows(plates), QStringLiteral("kept;kept"));

    // Another vehicle's registration is in use even when it shows another plate.
    Exec(QStringLiteral("update \"Vehicle\" set CURRENT_REG_NO = 'CH2.shown' where \"Vehicle Stock Code\" = 'DEMO2'"));
    // DEMO2 is found by its registration, by the plate it shows and by that plate with a leading
    // blank. The unchanged period count shows that each refusal comes without a trace in the
    // history.
    for (const char* taken : {"DM24 XYZ", "CH2.shown", " CH2.shown"}) {
        EXPECT_THROW(change(QStringLiteral("DEMO1"), QString::fromLatin1(taken)), EMWServerError) << taken;
        EXPECT_EQ(Rows(allHistory), periods) << taken;
    }
    // Its own registration is free for it.
    EXPECT_TRUE(change(QStringLiteral("DEMO1"), QStringLiteral("DM24 ABC")).toBool());
    EXPECT_EQ(Rows(QStringLiteral("select CURRENT_REG_NO from \"Vehicle\" where \"Vehicle Stock Code\" = 'DEMO1'")),
              QStringLiteral("DM24 ABC"));
}

TEST_P(VehicleServicesTest, TheBrokerNetworkGroupsListTheGroupsAssignedToThem)
{
    QV_REQUIRE_DATABASE(*m_db);
    // Adds LWB to the network group ECMR, which already lists A, so one list has two entries to
    // join.
    Exec(QStringLiteral("update \"Group\" set ACRISS_GROUP_PKEY = 'ECMR' where \"Group\" = 'LWB'"));
    TMWClientQuery catalogue;
    catalogue.SetClient(&m_client->Client);
    catalogue.SetSQL(
        QStringLiteral("select query_str from queries where query_name = 'TKTNAcrissGroup.LoadAssignedAcrissGroups'"));
    catalogue.Open();
    ASSERT_EQ(catalogue.RecordCount(), 1);
    // The stored text is wrapped as a subquery so that the outer order by 1 can sort the network
    // groups, whatever order the text itself gives.
    const QString rows = Rows(QStringLiteral("select ACRISS_GROUP_PKEY, ASSIGNED_QUORVEL_GROUP from (%1) q order by 1")
                                  .arg(catalogue.FieldByName(QStringLiteral("query_str"))->AsString()));
    // The order within one list is the database's.
    EXPECT_TRUE(rows == QStringLiteral("CDAR|C;ECMR|A, LWB") || rows == QStringLiteral("CDAR|C;ECMR|LWB, A"))
        << rows.toStdString();
}

} // namespace

// The backend is the test parameter, so each test above has to hold on SQLite and on PostgreSQL
// with the same expected strings.
INSTANTIATE_TEST_SUITE_P(Backends, VehicleServicesTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);
