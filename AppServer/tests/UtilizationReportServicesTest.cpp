/*
 * Checks the figures of the vehicle and account statistics against a small fleet whose numbers can
 * be worked out by hand, on each backend. SetUp opens a client and Seed writes sites, vehicles and
 * hires through it; Rows then calls a report function and loads the reply into a table, which Of,
 * Money and Registrations read by registration. The expected values rest on the dates and amounts
 * in Seed, so a change there moves results in several tests.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "AppServer/PortalUsers.h"
#include "contracts/ManagementReportsContract.h"
#include "contracts/UtilizationReportsContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

namespace {

namespace UR = UtilizationReportsContract;
namespace MR = ManagementReportsContract;
using TBasis = UR::VehicleStats::THoldingCostBasis;

// March 2031 at test sites of their own (T2 virtual), so the demonstration rows stay out.
class UtilizationReportServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // Seed writes through m_client, so the client must come first, and a skipped test must
        // reach neither.
        if (IsSkipped())
            return;
        m_client = NewClient();
        Seed();
    }

    void Exec(const QString& sql, const QVariantList& values = {}) { ExecOnServer(m_client->Client, sql, values); }
    // D and N name the same day of March 2031: D as a variant to bind in SQL, N as the plain
    // number the report functions take for their period.
    static QVariant D(int day) { return QVariant::fromValue(TDateTime(EncodeDate(2031, 3, day))); }
    static double N(int day) { return EncodeDate(2031, 3, day); }

    void Vehicle(const char* reg, const char* site, const char* group, const QVariant& entry, const QVariant& exit,
                 const QVariant& plannedExit, const QVariant& holdingCost)
    {
        // The values are bound by position, so the list must follow the order of the placeholders.
        // The stock code and the current registration are derived from reg: "UT 1" gives "#UT 1"
        // and "CUR UT 1".
        Exec(QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", \"Current Site\", "
                            "\"Group\", \"Model\", \"Entry Date\", \"Actual Exit Date\", \"Exit Date\", "
                            "\"Estimated Holding Cost\", CURRENT_REG_NO) values (:k, :r, :s, :g, 'Hatch', :e, :x, :p, :c, :cr)"),
             {QStringLiteral("#") + QLatin1String(reg), QLatin1String(reg), QLatin1String(site), QLatin1String(group),
              entry, exit, plannedExit, holdingCost, QStringLiteral("CUR ") + QLatin1String(reg)});
    }
    // A hire of a vehicle: the booking's required times are the vehicle's.
    void Hire(const char* no, const char* reg, const char* group, const QVariant& out, const char* outTime,
              const QVariant& in, const char* inTime, int rental, int subTotal, int vor = 0, const char* client = "#C1",
              int useGraceDays = 0, int graceMinutes = 0)
    {
        // The parameters name rental before subTotal, but the bound list has subTotal first, as
        // the columns do. Swapping them would turn the 300 and 330 of #U1 round and make its other
        // income negative.
        Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Required Group\", "
                            "\"Required CO Date\", \"Required CO Time\", \"Required CI Date\", \"Required CI Time\", "
                            "\"InvoiceSite\", \"Sub Total\", \"Rental Total\", VOR, USE_GRACE_DAYS, GRACE_MINUTES) "
                            "values (:n, 'RETURNED', :c, :g, :o, :ot, :i, :it, 'T1', :s, :r, :v, :u, :gm)"),
             {QLatin1String(no), QLatin1String(client), QLatin1String(group), out, QLatin1String(outTime), in,
              QLatin1String(inTime), subTotal, rental, vor, useGraceDays, graceMinutes});
        // The vehicle's row has VOR 0 for every hire; one that is off the road is marked on its
        // booking alone.
        Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", "
                            "\"PUDate\", \"PUTime\", \"ReturnDate\", \"ReturnTime\", VOR) "
                            "values (:k, :n, 1, :r, :o, :ot, :i, :it, 0)"),
             {QStringLiteral("V") + QLatin1String(no), QLatin1String(no), QLatin1String(reg), out,
              QLatin1String(outTime), in, QLatin1String(inTime)});
    }

    void Seed()
    {
        // Flags are stored as 0 and -1: the -1 below is what makes T2 virtual.
        Exec(QStringLiteral("insert into \"Site Details\" (\"Site ID\", \"Site Name\", HQ, \"Virtual\") values ('T1', 'Test one', 0, 0)"));
        Exec(QStringLiteral("insert into \"Site Details\" (\"Site ID\", \"Site Name\", HQ, \"Virtual\") values ('T2', 'Test two', 0, -1)"));
        // The 7 is the group's cost per day, used when the holding cost comes from the group.
        Exec(QStringLiteral("insert into \"Group\" (GROUP_PKEY, \"Group\", DESCRIPTION, ESTIMATED_DAILYCOST) "
                            "values ('#GT', 'TG', 'Test group', 7)"));
        Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\", \"Account No\") "
                            "values ('#C1', 'ZED TRADING', 'A', 'ZED01')"));
        // All month; from the 11th; all month with its exit planned for the 20th; at the virtual site.
        Vehicle("UT 1", "T1", "TG", QVariant(), QVariant(), QVariant(), 10);
        // No holding cost at all, while UT 3 below has a cost of 0; the cost basis test needs both
        // kinds.
        Vehicle("UT 2", "T1", "TG", D(11), QVariant(), QVariant(), QVariant());
        Vehicle("UT 3", "T1", "TG", QVariant(), QVariant(), D(20), 0);
        Vehicle("UT 4", "T2", "TG", QVariant(), QVariant(), QVariant(), 5);
        // Left on the 10th though its exit was planned for the 20th, so a report that took the
        // planned date first would count 20 days instead of 10.
        Vehicle("UT 5", "T1", "TG", QVariant(), D(10), D(20), 0);
        // UT 1: three days in its group, two and a half outside it, two off the road, and a hire
        // that began in February.
        Hire("#U1", "UT 1", "TG", D(2), "09:00", D(5), "09:00", 300, 330);
        // XX is not the vehicle's own group TG, which is what makes this hire out of group.
        Hire("#U2", "UT 1", "XX", D(10), "09:00", D(12), "21:00", 100, 100);
        // The -1 marks the hire as off the road; its 50 must not show up in the income.
        Hire("#U3", "UT 1", "TG", D(20), "00:00", D(22), "00:00", 50, 50, -1);
        // D covers March only, so the February date is spelled out. The hire lasts 69 hours: 36 in
        // February and 33 in March.
        Hire("#U4", "UT 1", "TG", QVariant::fromValue(TDateTime(EncodeDate(2031, 2, 27))), "12:00", D(2), "09:00",
             360, 360);
        // UT 3 from Friday the 7th to Monday the 10th, for a client whose weekends are free.
        Hire("#U5", "UT 3", "TG", D(7), "09:00", D(10), "09:00", 90, 90, 0, "#C1", -1);
        // Ties the client to a grace configuration. All five hires are this client's, but only #U5
        // sets USE_GRACE_DAYS.
        Exec(QStringLiteral("insert into GRACE_DAY_CONFIGURATION_ASSIGNMENT (GRACE_DAY_CONFIGURATION_ID, "
                            "RELATED_ITEM_ID, RELATED_ITEM_TYPE) values ('7c0e4f3a-2d1b-4e5f-9a6b-000000000001', "
                            "'#C1', 'CLIENT')"));
    }

    // The result lives in m_table, which the next call replaces. A reference from an earlier call
    // is then dangling, so finish reading one result before asking for another.
    TkbmMemTable& Rows(const TServiceFunction& AFunction, const QVariantList& AArgs)
    {
        const QVariant reply = m_client->Client.Request(AFunction.Service(), AFunction.Version(), AFunction.Function(), AArgs);
        EXPECT_TRUE(Complete<UR::Reply>(reply.toList()));
        m_table = std::make_unique<TkbmMemTable>();
        m_table->LoadFromVariant(At(reply.toList(), UR::Reply::Rows));
        return *m_table;
    }
    // The sites are passed as a list of quoted names, such as 'T1','T2', and an empty text stands
    // for every site. The period is always 1 to 31 March. The defaults leave out virtual sites,
    // grace days and planned exits and take the vehicle's own holding cost.
    TkbmMemTable& Vehicles(const QString& ASites = QStringLiteral("'T1'"), bool AVirtual = false, bool AGrace = false,
                           TBasis ABasis = TBasis::Vehicle, bool APlannedExit = false)
    {
        return Rows(UR::VehicleStats::Call, UR::VehicleStats::Args(N(1), N(31), ASites, AVirtual, AGrace, ABasis, APlannedExit));
    }
    // A field of the row of a registration, as text ("" when there is no such row).
    static QString Of(TkbmMemTable& t, const char* reg, const char* field)
    {
        // Starts from the first row each time, so the order in which a test asks for registrations
        // does not matter.
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName(QStringLiteral("RegistrationNo"))->AsString() == QLatin1String(reg))
                return t.FieldByName(QLatin1String(field))->AsString();
        return QString();
    }
    static Currency Money(TkbmMemTable& t, const char* reg, const char* field)
    {
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName(QStringLiteral("RegistrationNo"))->AsString() == QLatin1String(reg))
                return t.FieldByName(QLatin1String(field))->AsCurrency();
        // Minus one marks a missing row, because 0 is a figure the tests expect, as for CDWIncome,
        // and would pass for a real result.
        return Currency(-1);
    }
    static QString Registrations(TkbmMemTable& t)
    {
        QStringList regs;
        for (t.First(); !t.Eof(); t.Next())
            regs << t.FieldByName(QStringLiteral("RegistrationNo"))->AsString();
        // Sorted so that the tests do not depend on the order of the rows in the reply.
        regs.sort();
        return regs.join(u',');
    }

    std::unique_ptr<TTestClient> m_client;
    std::unique_ptr<TkbmMemTable> m_table;
};

TEST_P(UtilizationReportServicesTest, AvailableDaysAreTheVehiclesDaysOnTheFleetInThePeriod)
{
    TkbmMemTable& t = Vehicles();
    EXPECT_EQ(Registrations(t), QStringLiteral("UT 1,UT 2,UT 3,UT 5"));
    // Both end days count. UT 1 has no dates and gets the whole month, UT 2 has the 11th to the
    // 31st, which is 21 days, and UT 5 the 1st to the 10th, which is 10.
    EXPECT_EQ(Of(t, "UT 1", "AvailableDays"), QStringLiteral("31"));
    EXPECT_EQ(Of(t, "UT 2", "AvailableDays"), QStringLiteral("21"));
    EXPECT_EQ(Of(t, "UT 3", "AvailableDays"), QStringLiteral("31"));
    EXPECT_EQ(Of(t, "UT 5", "AvailableDays"), QStringLiteral("10"));
    EXPECT_EQ(Of(t, "UT 1", "Site"), QStringLiteral("T1"));
    EXPECT_EQ(Of(t, "UT 1", "SiteName"), QStringLiteral("Test one"));
    EXPECT_EQ(Of(t, "UT 1", "DESCRIPTION"), QStringLiteral("Test group"));
    EXPECT_EQ(Of(t, "UT 1", "CurrentRegNo"), QStringLiteral("CUR UT 1"));
    // The planned exit stands in for a vehicle that has not left; an actual exit stands first.
    TkbmMemTable& planned = Vehicles(QStringLiteral("'T1'"), false, false, TBasis::Vehicle, true);
    // The 1st to the 20th, against 31 days when the planned exit is not asked for.
    EXPECT_EQ(Of(planned, "UT 3", "AvailableDays"), QStringLiteral("20"));
    EXPECT_EQ(Of(planned, "UT 5", "AvailableDays"), QStringLiteral("10"));
}

TEST_P(UtilizationReportServicesTest, TheSitesAndTheVirtualSiteChooseTheVehicles)
{
    // Naming a virtual site is not enough: its vehicles come only when the virtual flag is set
    // too, as the next line shows.
    EXPECT_EQ(Registrations(Vehicles(QStringLiteral("'T2'"))), QString());
    EXPECT_EQ(Registrations(Vehicles(QStringLiteral("'T2'"), true)), QStringLiteral("UT 4"));
    EXPECT_EQ(Registrations(Vehicles(QStringLiteral("'T1','T2'"), true)), QStringLiteral("UT 1,UT 2,UT 3,UT 4,UT 5"));
    // Every site: the demonstration fleet too.
    TkbmMemTable& all = Vehicles(QString(), true);
    EXPECT_GT(all.RecordCount(), 4);
    // A site text that is no list is refused, not run.
    EXPECT_THROW(Vehicles(QStringLiteral("'T1") + QStringLiteral("' or '1'='1")), Exception);
}

TEST_P(UtilizationReportServicesTest, DaysSoldOutOfGroupAndOffTheRoadAreCountedInThePeriod)
{
    // For DaysSold, 33 hours are 1.375 days, and 1.375 + 3 + 2.5 = 6.875. The two days off the
    // road are not part of the sum.
    TkbmMemTable& t = Vehicles();
    // 1st 00:00 to 2nd 09:00 of the February hire, three days, two and a half out of group.
    EXPECT_EQ(Of(t, "UT 1", "DaysSold"), QStringLiteral("6.875"));
    EXPECT_EQ(Of(t, "UT 1", "OGDaysSold"), QStringLiteral("2.5"));
    // The three utilisations are percentages of the vehicle's 31 available days, rounded to two
    // places: 2.5 / 31 gives 8.06, 2 / 31 gives 6.45 and 6.875 / 31 gives 22.18.
    EXPECT_EQ(Of(t, "UT 1", "OGUtilisation"), QStringLiteral("8.06"));
    EXPECT_EQ(Of(t, "UT 1", "VORDays"), QStringLiteral("2"));
    EXPECT_EQ(Of(t, "UT 1", "VORUtilisation"), QStringLiteral("6.45"));
    EXPECT_EQ(Of(t, "UT 1", "Utilisation"), QStringLiteral("22.18"));
    // The February hire earns in March for its 33 of 69 hours in March (172.17 of 360); the
    // hire off the road earns nothing.
    EXPECT_EQ(Money(t, "UT 1", "RentalIncome"), Currency(572.17));
    // What the sub total holds beyond the rental: 330 - 300 = 30 for #U1, and nothing for the
    // other hires, whose two amounts are equal. The rental above is 300 + 100 + 172.17.
    EXPECT_EQ(Money(t, "UT 1", "OtherIncome"), Currency(30));
    EXPECT_EQ(Money(t, "UT 1", "CDWIncome"), Currency(0));
    // 572.17 + 30 + 0.
    EXPECT_EQ(Money(t, "UT 1", "NetIncome"), Currency(602.17));
}

TEST_P(UtilizationReportServicesTest, GraceDayConfigurationsCountTheChargeableDays)
{
    // Friday 09:00 to Monday 09:00 is three days. The hire is marked for grace days, yet they are
    // taken off only when the report's own argument asks for it, as in the second call.
    EXPECT_EQ(Of(Vehicles(), "UT 3", "DaysSold"), QStringLiteral("3"));
    // Saturday and Sunday are free for the client.
    EXPECT_EQ(Of(Vehicles(QStringLiteral("'T1'"), false, true), "UT 3", "DaysSold"), QStringLiteral("1"));
}

TEST_P(UtilizationReportServicesTest, TheHoldingCostBasisChoosesTheCostPerDay)
{
    // Vehicle takes the vehicle's own cost and gives 0 for UT 2, which has none. VehicleElseGroup
    // falls back on the group's 7 both for a cost that is not set (UT 2) and for one of 0 (UT 3).
    struct
    {
        TBasis Basis;
        const char* Reg;
        Currency PerDay;
    } cases[] = {
        {TBasis::Group, "UT 1", Currency(7)},           {TBasis::Vehicle, "UT 1", Currency(10)},
        {TBasis::Vehicle, "UT 2", Currency(0)},         {TBasis::VehicleElseGroup, "UT 1", Currency(10)},
        {TBasis::VehicleElseGroup, "UT 2", Currency(7)}, {TBasis::VehicleElseGroup, "UT 3", Currency(7)},
    };
    for (const auto& c : cases) {
        // Names the case in every failure below, including one raised inside Rows, which knows
        // nothing of the case.
        SCOPED_TRACE(testing::Message() << int(c.Basis) << " " << c.Reg);
        TkbmMemTable& t = Vehicles(QStringLiteral("'T1'"), false, false, c.Basis);
        EXPECT_EQ(Money(t, c.Reg, "CostPerDay"), c.PerDay);
        // The cost runs over the days on the fleet, not over the whole period: UT 2 at 7 a day for
        // 21 days costs 147, not 217.
        const int available = Of(t, c.Reg, "AvailableDays").toInt();
        EXPECT_EQ(Money(t, c.Reg, "PeriodCost"), c.PerDay * Currency(available));
    }
    TkbmMemTable& t = Vehicles(QStringLiteral("'T1'"), false, false, TBasis::Group);
    // The group's 7 a day for 31 days is 217, taken from the net income worked out for UT 1 above;
    // 385.17 is left.
    EXPECT_EQ(Money(t, "UT 1", "Profit"), Currency(602.17) - Currency(217));
}

TEST_P(UtilizationReportServicesTest, AccountStatisticsWithGraceDaysCountChargeableDaysWithoutThemWholeDays)
{
    // Takes the service function as its argument, so the two contracts' versions of the statistics
    // are compared on the same hire with the same period and site.
    const auto daysOf = [&](const TServiceFunction& AFunction) {
        TkbmMemTable& t = Rows(AFunction, UR::AccountStats::Args(N(1), N(31), QStringLiteral("'T1'")));
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName(QStringLiteral("BOOKINGNO"))->AsString() == QLatin1String("#U5"))
                return t.FieldByName(QStringLiteral("DAYSSOLD"))->AsString() + u'/'
                       + t.FieldByName(QStringLiteral("DAILYINCOME"))->AsString();
        return QString();
    };
    // The rental of 90 is spread over the days counted: 90 / 1 with the free weekend taken off, 90
    // / 3 = 30 without.
    EXPECT_EQ(daysOf(UR::AccountStats::Call), QStringLiteral("1/90"));
    EXPECT_EQ(daysOf(MR::AccountStats::Call), QStringLiteral("3/30"));
}

TEST_P(UtilizationReportServicesTest, EachFunctionAnswersTheContractsColumns)
{
    // Gives the names of the absent columns, so that a failure lists them all at once; an empty
    // text means that none is absent. The column list is taken as auto because each function has
    // its own.
    const auto missing = [](TkbmMemTable& t, const auto& AColumns) {
        QStringList names;
        for (const char* c : AColumns)
            if (!t.FindField(QLatin1String(c)))
                names << QLatin1String(c);
        return names.join(u',');
    };
    EXPECT_EQ(missing(Vehicles(), UR::VehicleStats::Columns), QString());
    const QVariantList args = UR::AccountStats::Args(N(1), N(31), QStringLiteral("'T1'"));
    EXPECT_EQ(missing(Rows(UR::AccountStats::Call, args), UR::AccountStats::Columns), QString());
    // The other contract's function is held to the same column list, so a client can read either
    // reply in the same way.
    EXPECT_EQ(missing(Rows(MR::AccountStats::Call, args), UR::AccountStats::Columns), QString());
    // The days are counted, not left over as working columns.
    EXPECT_EQ(Rows(UR::AccountStats::Call, args).FindField(QStringLiteral("GRACE_MINUTES")), nullptr);
}

TEST_P(UtilizationReportServicesTest, OnlyHoldersOfTheUtilisationItemGetTheStatistics)
{
    m_server->SeedDemoUsers();
    auto branch = NewClient(true, false);
    // The user must have a known password before the logon, and the logon must come before the
    // requests, so that they are refused to a known user.
    SetTestPassword(*m_server, QStringLiteral("branch"), QStringLiteral("known password of branch"));
    branch->Pool.Call(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"),
                      {QStringLiteral("branch"), QStringLiteral("known password of branch")});
    for (const TServiceFunction& f : {UR::VehicleStats::Call, UR::AccountStats::Call, MR::AccountStats::Call}) {
        SCOPED_TRACE(f.FunctionName);
        // The functions take two kinds of arguments; VSTATS1 is the one that needs the longer list
        // for vehicles.
        const QVariantList args = f.Function() == QLatin1String("VSTATS1")
                                      ? UR::VehicleStats::Args(N(1), N(31), QString(), true, false, TBasis::Group, false)
                                      : UR::AccountStats::Args(N(1), N(31), QString());
        EXPECT_THROW(branch->Client.Request(f.Service(), f.Version(), f.Function(), args), Exception);
        // The check above accepts any exception, so the registry is asked as well whether the
        // function is tied to the utilisation item. The entry is asserted because the next line
        // reads through the pointer.
        const TServiceRegistry::Entry* entry = m_server->Services().Find(f.Service(), f.Function());
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->Right.Items().contains(QStringLiteral("frmFrontScreen.acManagementRunUtilizationReports")));
    }
}

} // namespace

// Stands outside the unnamed namespace, whose names stay visible to the end of the file. Each test
// runs once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, UtilizationReportServicesTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);
