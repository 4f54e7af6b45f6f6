/*
 * Runs the standard management reports against an in-process server holding demonstration data,
 * and checks the tables they fill and the pages they print. The fixture's Output callback renders
 * each layout over its inputs and appends the result to m_shown, from which tests read texts,
 * parameters and page counts. CountCalls and AnswerEmpty wrap server functions to count fetches or
 * to feed an empty reply. Derived fixtures add their own audit, banking or booking rows, and the
 * suites at the end run once per database.
 */
#include "ReportsTestSupport.h"

#include "ClientCommon/uRaveSystem.h"

#include "ClientCommon/uGlobalCC.h"
#include "NoUsersRightsModule.h"
#include "Source/reports/UdmStandardReports.h"
#include "Source/reports/uTariffSheet.h"
#include "contracts/ManagementReportsContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "report/ReportEngine.h"
#include "report/ReportInputs.h"
#include "report/ReportLayout.h"
#include "vcl/DateTimeFormat.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QScopeGuard>

namespace {

namespace MR = ManagementReportsContract;

// One shown report: its layout rendered over its inputs, as the user would see it.
struct TShown
{
    // The Output callback fills this struct by position, so the order of the fields here and of
    // the values there must stay the same.
    QString Layout;
    TdmStandardReports::TLayoutKind Kind;
    QVariantMap Parameters, Variables;
    QString Text; // every page's texts
    int Pages = 0;
};

// Owns the lookup cache and the report module, both working through the client of the in-process
// server, and keeps what the module outputs.
class StandardReportsTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        if (IsSkipped())
            return;
        // The fleet is seeded before the lookup tables are loaded, so that the cache already knows
        // the demonstration data.
        m_app->Server().SeedDemoFleet();
        // Registered before the cache is created, so that the cache made next gets its rights
        // module from here.
        TGlobalCC::RegisterRightsModuleClass([](TGlobalCC* AOwner) { return new TNoUsersRightsModule(AOwner); });
        m_cache = std::make_unique<TGlobalCC>(nullptr, &m_app->Client());
        m_cache->LoadLookupTables();
        m_dm = std::make_unique<TdmStandardReports>(nullptr, &m_app->Client());
        // The module hands over a layout and its inputs instead of finished pages. Rendering them
        // here means that a layout which does not fit its data fails in the test that ran it.
        m_dm->Output = [this](TdmStandardReports::TLayoutKind AKind, const TReportLayout& ALayout,
                              const TReportInputs& AInputs) {
            TShown shown{ALayout.Name, AKind, AInputs.Parameters, AInputs.Variables, QString(), 0};
            const TPreparedReport pages = TReportEngine::Prepare(ALayout, AInputs);
            shown.Pages = pages.PageCount();
            // Pages are joined with line breaks, so a search covers the whole report and no text
            // runs over from one page into the next.
            for (int p = 0; p < pages.PageCount(); ++p)
                shown.Text += pages.PageTexts(p).join(u'\n') + u'\n';
            // A folder named by the environment keeps each layout's first page, to look at.
            const QString shots = qEnvironmentVariable("QUORVEL_REPORT_PAGES");
            // Pictures are written only when the variable is set and there is a first page. The
            // file is named after the layout alone, so a later run of the same layout replaces the
            // earlier picture.
            if (!shots.isEmpty() && pages.PageCount() > 0)
                pages.PageImage(0, 80).save(QDir(shots).filePath(ALayout.Name + QStringLiteral(".png")));
            m_shown << shown;
        };
    }
    void TearDown() override
    {
        // Torn down in reverse order of creation, and before the base, because the module and the
        // cache both hold the client.
        m_dm.reset();
        m_cache.reset();
        TGlobalCC::RegisterRightsModuleClass(nullptr);
        ReportsTest::TearDown();
    }

    // Counts the server's calls of a function and keeps their arguments.
    void CountCalls(const TServiceFunction& AFunction)
    {
        // The name is copied into the lambda, since the wrapper runs long after this call has
        // returned. It is also the key under which a test looks up the calls.
        Wrap(AFunction.Service(), AFunction.Function(),
             [this, name = AFunction.Function()](const TServiceHandler& AReal, TServiceContext& ACtx,
                                                 const QVariantList& AArgs) {
                 // Kept before the real handler runs, so a call that raises is counted too.
                 m_calls[name] << AArgs;
                 return AReal(ACtx, AArgs);
             });
    }
    // Answers a function with one empty element.
    void AnswerEmpty(const TServiceFunction& AFunction)
    {
        // The real handler is not called. The reply has the usual list shape but its single
        // element is null, which stands for "no table" rather than for a table without rows.
        Wrap(AFunction.Service(), AFunction.Function(),
             [](const TServiceHandler&, TServiceContext&, const QVariantList&) { return QVariantList{QVariant()}; });
    }

    // Days default to March 2031: D(10) is 10 March and D(10, 5) is 10 May. Fixed dates keep the
    // results independent of the day the tests run.
    static TDateTime D(int day, int month = 3, int year = 2031) { return EncodeDate(year, month, day); }
    QString LastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().Text; }

    std::unique_ptr<TGlobalCC> m_cache;
    std::unique_ptr<TdmStandardReports> m_dm;
    QList<TShown> m_shown;
    // Argument lists by function name, in the order of the calls; the size of a list is the number
    // of fetches.
    QMap<QString, QList<QVariantList>> m_calls;
};

// ------------------------------------------------------------ remembered arguments

TEST_F(StandardReportsTest, TheMOTReportAgainWithOtherDatesFetchesTheVehiclesOnce)
{
    CountCalls(MR::VehicleDetails::Call);
    // One vehicle falls due in March and the other in May, so each of the two periods below must
    // show one and leave out the other.
    Sql(QStringLiteral("update \"Vehicle\" set \"MOT Due\" = ? where \"Registration No\" = 'DM25 HAT'"),
        {QVariant::fromValue(D(10))});
    Sql(QStringLiteral("update \"Vehicle\" set \"MOT Due\" = ? where \"Registration No\" = 'DM25 EST'"),
        {QVariant::fromValue(D(10, 5))});
    // Only the dates differ between these two runs. The server is asked once, and the second run
    // filters the rows already held.
    m_dm->RunMOTDueReport(QStringLiteral("All"), QStringLiteral("All"), false, D(1), D(31));
    m_dm->RunMOTDueReport(QStringLiteral("All"), QStringLiteral("All"), false, D(1, 5), D(31, 5));
    EXPECT_EQ(m_calls.value(QStringLiteral("GETVEHICLEDETS")).size(), 1);
    ASSERT_EQ(m_shown.size(), 2);
    // The date filter is the run's own.
    EXPECT_TRUE(m_shown[0].Text.contains(QStringLiteral("DM25 HAT")));
    EXPECT_FALSE(m_shown[0].Text.contains(QStringLiteral("DM25 EST")));
    EXPECT_TRUE(m_shown[1].Text.contains(QStringLiteral("DM25 EST")));
    EXPECT_FALSE(m_shown[1].Text.contains(QStringLiteral("DM25 HAT")));
    // A different off-fleet choice is another call; the filter is off after each run.
    m_dm->RunMOTDueReport(QStringLiteral("All"), QStringLiteral("All"), true, D(1), D(31));
    EXPECT_EQ(m_calls.value(QStringLiteral("GETVEHICLEDETS")).size(), 2);
    EXPECT_FALSE(m_dm->mtVehDets->Filtered());
}

TEST_F(StandardReportsTest, ChangingOnlyTheClientTypeOfTheOnStopReportCallsAgain)
{
    CountCalls(MR::ClientOnStop::Call);
    // The first two runs have equal arguments and share one call. The third changes only the
    // client type, which must be enough for a second call.
    m_dm->RunOnStopReport(QStringLiteral("All"), QStringLiteral("All"));
    m_dm->RunOnStopReport(QStringLiteral("All"), QStringLiteral("All"));
    m_dm->RunOnStopReport(QStringLiteral("All"), QStringLiteral("CASH"));
    EXPECT_EQ(m_calls.value(QStringLiteral("CLIENTONSTOP")).size(), 2);
    EXPECT_EQ(m_shown.last().Parameters.value(QStringLiteral("pAccType")).toString(), QStringLiteral("CASH"));
}

TEST_F(StandardReportsTest, VehicleByGroupFetchesOffFleetVehiclesAndLeavesThemOut)
{
    CountCalls(MR::VehicleDetails::Call);
    m_dm->RunVehicleByGroupReport(QStringLiteral("STH"));
    ASSERT_EQ(m_calls.value(QStringLiteral("GETVEHICLEDETS")).size(), 1);
    // The third argument is the scope. The server is asked for off-fleet vehicles as well, and it
    // is the client's filter that keeps them off the print.
    EXPECT_EQ(m_calls[QStringLiteral("GETVEHICLEDETS")][0].value(2).toInt(), MR::ScopeWithOffFleet);
    EXPECT_TRUE(LastText().contains(QStringLiteral("DM25 VAN")));
    EXPECT_FALSE(LastText().contains(QStringLiteral("DM25 OLD"))) << "off fleet";
    // The rows are all there, the filter is off again.
    EXPECT_FALSE(m_dm->mtVehDets->Filtered());
    EXPECT_EQ(m_dm->mtVehDets->RecordCount(), 3);
}

// ------------------------------------------------------------ filters and bands

TEST_F(StandardReportsTest, TheServiceFilterListsVehiclesWithoutAMileageWhateverThePeriod)
{
    // No vehicle is due at first: 100 miles done against a service at 5000, and a service date in
    // 2040. Then one vehicle each gets no mileage, 6000 miles and a date inside the period, so
    // each condition is tested alone. The updates of the whole table must come first, or they
    // would overwrite these.
    Sql(QStringLiteral("update \"Vehicle Stats\" set \"Miles to Date\" = 100"));
    Sql(QStringLiteral("update \"Vehicle\" set \"Next Service Miles\" = 5000, \"Next Service Date\" = ?"),
        {QVariant::fromValue(D(1, 1, 2040))});
    Sql(QStringLiteral("update \"Vehicle Stats\" set \"Miles to Date\" = null where \"Registration No\" = 'DM25 NTH'"));
    Sql(QStringLiteral("update \"Vehicle Stats\" set \"Miles to Date\" = 6000 where \"Registration No\" = 'DM25 HAT'"));
    Sql(QStringLiteral("update \"Vehicle\" set \"Next Service Date\" = ? where \"Registration No\" = 'DM25 EST'"),
        {QVariant::fromValue(D(15))});
    m_dm->RunServiceDueReport(QStringLiteral("All"), QStringLiteral("All"), false, D(1), D(31));
    const QString text = LastText();
    EXPECT_TRUE(text.contains(QStringLiteral("DM25 NTH"))) << "no mileage";
    EXPECT_TRUE(text.contains(QStringLiteral("DM25 HAT"))) << "past its service mileage";
    EXPECT_TRUE(text.contains(QStringLiteral("DM25 EST"))) << "due in the period";
    EXPECT_FALSE(text.contains(QStringLiteral("DM25 RDY"))) << "none of these";
}

TEST_F(StandardReportsTest, SourceOfBookingTrimsItsSourcesAndKeepsTheEmptyOnes)
{
    Sql(QStringLiteral("update \"Booking\" set \"Source Abrev\" = '  WEB ' where \"Booking No\" = 'DB1001'"));
    Sql(QStringLiteral("update \"Booking\" set \"Source Abrev\" = ' ' where \"Booking No\" = 'DB1002'"));
    Sql(QStringLiteral("update \"Booking\" set \"Source Abrev\" = 'PHONE' where \"Booking No\" = 'DB1003'"));
    // The seeded bookings are looked for around today's date, not in the fixed year that D gives.
    m_dm->RunSourceOfBookingReport(QStringLiteral("All"), Date() - 40, Date() + 40);
    QMap<QString, QString> sources;
    TkbmMemTable* t = m_dm->mtAccountStats;
    QStringList order;
    for (t->First(); !t->Eof(); t->Next()) {
        const QString source = t->FieldByName(QStringLiteral("SOURCE_OF_HIRE"))->AsString();
        sources.insert(t->FieldByName(QStringLiteral("BOOKINGNO"))->AsString(), source);
        order << source;
    }
    EXPECT_EQ(sources.value(QStringLiteral("DB1001")), QStringLiteral("WEB"));
    // QMap::value also returns an empty string for a missing key, so the row's presence has to be
    // checked apart from its empty source.
    EXPECT_TRUE(sources.contains(QStringLiteral("DB1002")));
    EXPECT_EQ(sources.value(QStringLiteral("DB1002")), QString());
    // A sorted copy is compared with the order read. Sorting on the raw text would put "  WEB "
    // ahead of PHONE because of its leading blanks.
    QStringList sorted = order;
    sorted.sort();
    EXPECT_EQ(order, sorted) << "sorted on the trimmed source";
}

TEST_F(StandardReportsTest, MileageBandsAtTheirEdges)
{
    const struct
    {
        // Over 2000 miles is band 1, 501 to 2000 band 2, 1 to 500 band 3, and zero or less band 4.
        // Both sides of each limit are listed, so a changed comparison shows up.
        int Miles, Band;
    } cases[] = {{2001, 1}, {2000, 2}, {501, 2}, {500, 3}, {1, 3}, {0, 4}, {-5, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(TdmStandardReports::MileageBand(c.Miles), c.Band) << c.Miles;
}

TEST_F(StandardReportsTest, AdjacentRowsOfOneVehicleFoldIntoOneRangeRowWithTheLastRowsDetails)
{
    // The source table is filled by hand, so the folding is tested without a server call.
    // AppendRecord works by position, so the values follow the order of the field definitions.
    TkbmMemTable* rows = m_dm->memVehTravelledMiles;
    for (const char* f : {"RegistrationNo", "PUSite", "Group", "Make", "Model"})
        rows->FieldDefs().Add(QString::fromLatin1(f), ftString, 20);
    rows->FieldDefs().Add(QStringLiteral("veh_travelled"), ftInteger);
    rows->Open();
    rows->AppendRecord({QStringLiteral("AB1"), QStringLiteral("HQ"), QStringLiteral("A"), QStringLiteral("M1"),
                        QStringLiteral("X"), 100});
    rows->AppendRecord({QStringLiteral("AB1"), QStringLiteral("NTH"), QStringLiteral("B"), QStringLiteral("M2"),
                        QStringLiteral("Y"), 250});
    rows->AppendRecord({QStringLiteral("AB1"), QStringLiteral("STH"), QStringLiteral("C"), QStringLiteral("M3"),
                        QStringLiteral("Z"), 0});
    rows->AppendRecord({QStringLiteral("CD2"), QStringLiteral("HQ"), QStringLiteral("A"), QStringLiteral("M1"),
                        QStringLiteral("X"), 2500});
    // AB1 has 100 + 250 + 0 = 350 miles, which is band 3, and takes its site, group and make from
    // its third row although that row adds no miles. CD2 stays alone with 2500 miles, band 1.
    m_dm->BuildMileageRanges();
    TkbmMemTable* range = m_dm->memVehTravelledMiles_Range;
    ASSERT_EQ(range->RecordCount(), 2);
    range->First();
    EXPECT_EQ(range->FieldByName(QStringLiteral("MilesTraveled"))->AsInteger(), 350);
    EXPECT_EQ(range->FieldByName(QStringLiteral("MilageRange"))->AsInteger(), 3);
    EXPECT_EQ(range->FieldByName(QStringLiteral("Site"))->AsString(), QStringLiteral("STH"));
    EXPECT_EQ(range->FieldByName(QStringLiteral("Veh_Group"))->AsString(), QStringLiteral("C"));
    EXPECT_EQ(range->FieldByName(QStringLiteral("Veh_Make"))->AsString(), QStringLiteral("M3"));
    range->Next();
    EXPECT_EQ(range->FieldByName(QStringLiteral("MilageRange"))->AsInteger(), 1);
}

TEST_F(StandardReportsTest, AnEmptyReplyAddsNoRangeRowAndEmptiesTheLastRunsRows)
{
    // A check-in reading of 1500 less 1000 gives 500 miles, returned on 10 March: inside the first
    // run's period and outside the April run's.
    Sql(QStringLiteral("update \"BookVehicle\" set \"CI Mileage\" = 1500, \"PR Current Mileage\" = 1000, "
                       "\"ReturnDate\" = ? where \"BookingNo\" = 'DB1008'"),
        {QVariant::fromValue(D(10))});
    m_dm->RunVehicleMilesTravelledReport(QStringLiteral("All"), false, D(1), D(31));
    ASSERT_EQ(m_dm->memVehTravelledMiles_Range->RecordCount(), 1);
    EXPECT_TRUE(LastText().contains(QStringLiteral("DM25 RDY")));
    m_dm->RunVehicleMilesTravelledReport(QStringLiteral("All"), false, D(1, 4), D(30, 4));
    EXPECT_EQ(m_dm->memVehTravelledMiles_Range->RecordCount(), 0);
    EXPECT_FALSE(LastText().contains(QStringLiteral("DM25 RDY")));
}

TEST_F(StandardReportsTest, AnEmptyReplyElementEmptiesATableInsteadOfKeepingOldRows)
{
    Sql(QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#Q1', "
                       "'SMITHSON QUARRIES', 'A')"));
    m_dm->RunClientDetailsReport(QStringLiteral("SMITH"));
    // Makes sure there are rows to lose; without it the empty table further down would prove
    // nothing.
    ASSERT_GT(m_dm->memClientDet->RecordCount(), 0);
    AnswerEmpty(MR::ClientDetails::Call);
    // The argument is the same as before, yet the server must be asked again, or the rows of the
    // first run would stay.
    m_dm->RunClientDetailsReport(QStringLiteral("SMITH"));
    EXPECT_EQ(m_dm->memClientDet->RecordCount(), 0);
    AnswerEmpty(MR::VehicleDetails::Call);
    m_dm->RunMOTDueReport(QStringLiteral("All"), QStringLiteral("All"), false, D(1), D(31));
    EXPECT_EQ(m_dm->mtVehDets->RecordCount(), 0);
}

TEST_F(StandardReportsTest, AReportTheProjectLacksSaysWhichAndWhere)
{
    // A layouts folder of its own, so that other runs keep reading the real project.
    QTemporaryDir dir;
    const QString name = QStringLiteral("CustRepLacking.rav");
    // Starts from the shipped project and removes one report, so that the file is valid and
    // complete except for the layout under test.
    TReportProject project = TReportProject::LoadFromFile(QStringLiteral(QUORVEL_LAYOUTS "/CustRep.rav"));
    project.Reports().removeIf([](const TReportLayout& r) { return r.Name == QLatin1String("rClientDet"); });
    QFile out(dir.filePath(name));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(project.ToJson());
    // Closed here, so that the bytes are on disk before the module loads the project by name.
    out.close();
    const QString shipped = TRaveSystem::SetLayoutFolder(dir.path());
    // Puts the folder back on any way out, including an exception not caught below. The guard is
    // declared after the temporary directory and so runs before that directory is deleted.
    const auto restore = qScopeGuard([&] { TRaveSystem::SetLayoutFolder(shipped); });
    m_dm->RaveProject = name;
    try {
        m_dm->RunClientDetailsReport(QStringLiteral("S"));
        // Reached only when the run raised nothing, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "no message";
    } catch (const EReport& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The report \"rClientDet\" is not in ") + name);
    }
    // The first part had a project without the report; here the project file itself is missing,
    // which gives a different message.
    m_dm->RaveProject = QStringLiteral("NoSuchProject.rav");
    try {
        m_dm->RunClientDetailsReport(QStringLiteral("S"));
        ADD_FAILURE() << "no message";
    } catch (const EReport& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to open report : NoSuchProject.rav"));
    }
    EXPECT_TRUE(m_shown.isEmpty());
}

// ------------------------------------------------------------ client statements

TEST_F(StandardReportsTest, OnHireDaysCountAStartedDayOnceFourHoursHavePassed)
{
    const struct
    {
        int InDay;
        const char* InTime;
        int Days;
    } cases[] = {{2, "09:00", 1}, {2, "12:59", 1}, {2, "13:00", 2}, {1, "11:00", 1}, {3, "13:00", 3}};
    // The hire starts on day 1 at 09:00. Day 2 at 12:59 is 3 h 59 min into the second day and
    // still one day; at 13:00 four hours have passed and it is two. A return on the same day
    // counts as one, and day 3 at 13:00 gives two full days plus four hours, so three.
    for (const auto& c : cases)
        EXPECT_EQ(TdmStandardReports::OnHireDays(D(1), QStringLiteral("09:00"), D(c.InDay), QLatin1String(c.InTime)),
                  c.Days)
            << c.InDay << " " << c.InTime;
    // Rates are rounded to whole pennies: 100 / 3 gives 33.33, and 0.05 / 2 = 0.025 goes up to
    // 0.03, where rounding halves to the even digit would give 0.02.
    EXPECT_EQ(TdmStandardReports::RatePerDay(Currency(100), 3), Currency(33.33));
    EXPECT_EQ(TdmStandardReports::RatePerDay(Currency(0.05), 2), Currency(0.03));
}

TEST_F(StandardReportsTest, AnOnHireRowWithABadTimeStopsTheReport)
{
    // One unreadable time stops the whole report: the error names the value, and no pages are
    // output for the remaining rows.
    Sql(QStringLiteral("update \"Booking\" set \"Required CI Time\" = '2x:00' where \"Booking No\" = 'DB1001'"));
    try {
        m_dm->RunPemry2Report();
        ADD_FAILURE() << "ran";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'2x:00' is not a valid time"));
    }
    EXPECT_TRUE(m_shown.isEmpty());
}

class StandardReportsAuditTest : public StandardReportsTest
{
protected:
    // Writes the audit entry of a confirmed booking. The report finds a booking through this
    // entry, so AAt, not a date of the booking itself, decides the period it falls into.
    void Confirm(const QString& AKey, const QString& ABooking, TDateTime AAt)
    {
        Sql(QStringLiteral("insert into AUDIT (AUDIT_PKEY, DATETIME, ITEMNAME, TOPICID, ERRORMSG, FULLNAME, "
                           "SUCCESS) values (?, ?, 'frmBooking.btnConfirm', ?, 'No Error', 'Clerk', -1)"),
            {AKey, QVariant::fromValue(AAt), ABooking});
    }
};

TEST_F(StandardReportsAuditTest, BookedOnDateIncludesTheLastMinuteOfTheLastDay)
{
    // A TDateTime counts days, so 1439 / 1440.0 is 23:59 on 31 March. The divisor must be a
    // floating-point number, because an integer division would give 0 and move the entry to
    // midnight.
    Confirm(QStringLiteral("A1"), QStringLiteral("DB1005"), D(31) + (23 * 60 + 59) / 1440.0);
    // Midnight on 1 April is one minute after the entry above and already outside: the period runs
    // up to the end of its last day, without the next midnight.
    Confirm(QStringLiteral("A2"), QStringLiteral("DB1004"), D(1, 4));
    Confirm(QStringLiteral("A3"), QStringLiteral("DB1001"), D(1));
    m_dm->RunBookedOnDateReport(QStringLiteral("All"), QString(), false, D(1), D(31));
    EXPECT_TRUE(LastText().contains(QStringLiteral("DB1005")));
    EXPECT_TRUE(LastText().contains(QStringLiteral("DB1001"))) << "at midnight on the first day";
    EXPECT_FALSE(LastText().contains(QStringLiteral("DB1004"))) << "the day after";
}

} // namespace

namespace {

// ------------------------------------------------------------ the day-sheet analysis

class DaySheetAnalysisFixture : public StandardReportsTest
{
protected:
    void SetUp() override
    {
        StandardReportsTest::SetUp();
        if (IsSkipped())
            return;
        // The sheet that the fixture's bookings belong to. Its date, 10 March, lies in the period
        // Analyse asks for.
        Sql(QStringLiteral("insert into \"Banking Header\" (\"Banking Sheet Ref\", \"Date\", \"Site ID\") values "
                           "('#S1', ?, 'HQ')"),
            {QVariant::fromValue(D(10))});
        // The gross of 132 is the rental of 100 + 20 and the CDW line of 10 + 2. The two RENT
        // lines of 90 + 18 do not add up to the rental, which shows whether the analysis takes the
        // booking's totals or the lines.
        Booking(QStringLiteral("#A1"), -1, 100, 20, 132);
        Line(QStringLiteral("#A1"), QStringLiteral("CDW"), 10, 2);
        Line(QStringLiteral("#A1"), QStringLiteral("RENT"), 90, 18);
        Line(QStringLiteral("#A1"), QStringLiteral("RENT"), 90, 18);
        // No VAT is charged here, and the gross is one penny above the line's 50 + 5 = 55.
        Booking(QStringLiteral("#A2"), 0, 0, 0, 55.01);
        Line(QStringLiteral("#A2"), QStringLiteral("FUEL"), 50, 5);
        // Two pence above the line's 10 + 2 = 12, so just past what counts as a penny difference.
        Booking(QStringLiteral("#A3"), -1, 0, 0, 12.02);
        Line(QStringLiteral("#A3"), QStringLiteral("FUEL"), 10, 2);
        // The refund is stored as a negative amount, so payments net to 100 - 20 = 80 while the
        // deposit of 50 is kept apart.
        Pay(QStringLiteral("#R1"), QStringLiteral("#A1"), QStringLiteral("Payment"), 100);
        Pay(QStringLiteral("#R2"), QStringLiteral("#A1"), QStringLiteral("Deposit"), 50);
        Pay(QStringLiteral("#R3"), QStringLiteral("#A1"), QStringLiteral("Refund"), -20);
    }
    // The booking is finalised, for a customer who is not an account, and tied to sheet #S1, which
    // is what brings it into the cash analysis.
    void Booking(const QString& ANo, int AChargeVat, double ARental, double ARentalVat, double AGross)
    {
        Sql(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Cust is an Account\", \"Cash Sheet "
                           "Id\", \"Charge VAT\", \"Rental Total\", \"Rental_VAT\", \"Gross Total\", \"Client No\") "
                           "values (?, 'FINALISED', 0, '#S1', ?, ?, ?, ?, '')"),
            {ANo, AChargeVat, ARental, ARentalVat, AGross});
    }
    void Line(const QString& ABooking, const QString& AItem, double ANet, double AVat)
    {
        // The running number gives each line its own key, so a booking can hold the same item
        // twice, as #A1 does with RENT.
        Sql(QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Item_Ref, Net, VAT) values (?, ?, ?, "
                           "?, ?)"),
            {QStringLiteral("#L%1").arg(++m_line), ABooking, AItem, ANet, AVat});
    }
    void Pay(const QString& AReceipt, const QString& ABooking, const QString& AType, double AAmount)
    {
        // A payment reaches a booking through an assignment row, so both are written with the same
        // amount. The assignment's key is the receipt number with an "A" added.
        Sql(QStringLiteral("insert into \"Payment\" (\"Receipt No\", \"Type\", \"Payment\") values (?, ?, ?)"),
            {AReceipt, AType, AAmount});
        Sql(QStringLiteral("insert into \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking "
                           "No\", \"Payment\") values (?, ?, ?, ?)"),
            {AReceipt + QStringLiteral("A"), AReceipt, ABooking, AAmount});
    }
    void Analyse() { m_dm->AnalyseDaySheetBookings(QStringLiteral("CASH"), QStringLiteral("HQ"), 0, D(1), D(31)); }
    // The value of AField in the row of ABooking (and AItem) of the table.
    static QString At(TkbmMemTable* ATable, const QString& ABooking, const QString& AField,
                      const QString& AItem = QString())
    {
        for (ATable->First(); !ATable->Eof(); ATable->Next())
            if (ATable->FieldByName(QStringLiteral("Booking No"))->AsString() == ABooking
                && (AItem.isEmpty() || ATable->FieldByName(QStringLiteral("Item_Ref"))->AsString() == AItem))
                return ATable->FieldByName(AField)->AsString();
        return QStringLiteral("<none>");
    }
    int m_line = 0;
};
using DaySheetAnalysisTest = ClientServerBackendTest<DaySheetAnalysisFixture>;

TEST_P(DaySheetAnalysisTest, TwoRentLinesFoldIntoOneCarryingTheRentalTotals)
{
    Analyse();
    TkbmMemTable* lines = m_dm->qryBooking_AZ;
    int rents = 0;
    // The comparison adds 1 for a matching row and 0 for another, so the sum is the number of RENT
    // rows left for #A1.
    for (lines->First(); !lines->Eof(); lines->Next())
        rents += lines->FieldByName(QStringLiteral("Booking No"))->AsString() == QLatin1String("#A1")
                 && lines->FieldByName(QStringLiteral("Item_Ref"))->AsString() == QLatin1String("RENT");
    EXPECT_EQ(rents, 1);
    // One line was folded away, so the duplicate count is 1.
    EXPECT_EQ(At(lines, QStringLiteral("#A1"), QStringLiteral("use_duplicate_Itemcount"), QStringLiteral("RENT")),
              QStringLiteral("1"));
    // The booking's rental of 100 replaces the lines' 90 + 90 = 180, and the gross below is 100 +
    // 20 = 120.
    EXPECT_EQ(At(lines, QStringLiteral("#A1"), QStringLiteral("use_vatnet"), QStringLiteral("RENT")),
              QStringLiteral("100"));
    EXPECT_EQ(At(lines, QStringLiteral("#A1"), QStringLiteral("use_gross"), QStringLiteral("RENT")),
              QStringLiteral("120"));
    TkbmMemTable* totals = m_dm->qryBookingTotal_AZ;
    // The flag is -1 for a booking with a folded item and 0 for one without. The gross is the
    // folded rent of 120 plus the CDW line's 12, which agrees with the booking's 132.
    EXPECT_EQ(At(totals, QStringLiteral("#A1"), QStringLiteral("calc_DuplicateItem")), QStringLiteral("-1"));
    EXPECT_EQ(At(totals, QStringLiteral("#A1"), QStringLiteral("calc_gross")), QStringLiteral("132"));
    EXPECT_EQ(At(totals, QStringLiteral("#A3"), QStringLiteral("calc_DuplicateItem")), QStringLiteral("0"));
}

TEST_P(DaySheetAnalysisTest, WithoutChargeVatEveryNetIsZeroVatAndPaymentsNetTheirRefunds)
{
    Analyse();
    TkbmMemTable* totals = m_dm->qryBookingTotal_AZ;
    // #A2 does not charge VAT, so its net of 50 goes to the zero-VAT column although its line
    // carries VAT of 5. #A3 charges VAT and has its net of 10 in the other column.
    EXPECT_EQ(At(totals, QStringLiteral("#A2"), QStringLiteral("calc_zero_vatnet")), QStringLiteral("50"));
    EXPECT_EQ(At(totals, QStringLiteral("#A2"), QStringLiteral("calc_vatnet")), QStringLiteral("0"));
    EXPECT_EQ(At(totals, QStringLiteral("#A3"), QStringLiteral("calc_vatnet")), QStringLiteral("10"));
    EXPECT_EQ(At(totals, QStringLiteral("#A1"), QStringLiteral("calc_payment")), QStringLiteral("80"));
    EXPECT_EQ(At(totals, QStringLiteral("#A1"), QStringLiteral("calc_deposit")), QStringLiteral("50"));
}

TEST_P(DaySheetAnalysisTest, TheTwoSwitchesHidePennyDifferencesAndUnchangedBookings)
{
    // The report prints from the tables this call fills, so it has to come first; the loop then
    // only changes the two switches.
    Analyse();
    const struct
    {
        bool OnlyDifference, HidePenny;
        const char* Shown;
    } cases[] = {
        {true, true, "#A3"},
        {false, true, "#A3"},
        {true, false, "#A1,#A2,#A3"},
        {false, false, "#A1,#A2,#A3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shown);
        m_dm->RunBookingAnalysisPerDaySheetReport(c.OnlyDifference, c.HidePenny);
        QStringList shown;
        TkbmMemTable* totals = m_dm->qryBookingTotal_AZ;
        // Reads the totals as the report left them, so the rows it hid are skipped here as well.
        for (totals->First(); !totals->Eof(); totals->Next())
            shown << totals->FieldByName(QStringLiteral("Booking No"))->AsString();
        EXPECT_EQ(shown.join(u','), QLatin1String(c.Shown));
        // The printed count must match the rows that are visible, not the rows analysed.
        EXPECT_EQ(m_shown.last().Variables.value(QStringLiteral("pBookingAzCount")).toInt(), shown.size());
        EXPECT_EQ(m_shown.last().Variables.value(QStringLiteral("pCustType")).toString(),
                  QStringLiteral("Cash Customer : VAT & Zero VAT"));
    }
}

TEST_P(DaySheetAnalysisTest, TheAnalysisNeedsCashOrAccount)
{
    try {
        // "All" is no customer type for the analysis, so it must raise instead of mixing cash and
        // account bookings.
        m_dm->AnalyseDaySheetBookings(QStringLiteral("All"), QStringLiteral("All"), 0, D(1), D(31));
        ADD_FAILURE() << "ran";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("For the Analysis, please select either Cash or Account - not All!"));
    }
}

TEST_P(DaySheetAnalysisTest, BookingRevenueSumsTheBookingsOfTheChosenClientType)
{
    m_dm->RunBookingRevenueReport(QStringLiteral("All"), QStringLiteral("CASH"), 0, D(1), D(31));
    // 132 + 55.01 + 12.02 = 199.03, the gross of the fixture's three cash bookings. The account
    // run must not contain that sum.
    EXPECT_TRUE(LastText().contains(QStringLiteral("199.03"))) << LastText().toStdString();
    m_dm->RunBookingRevenueReport(QStringLiteral("All"), QStringLiteral("ACCOUNT"), 0, D(1), D(31));
    EXPECT_FALSE(LastText().contains(QStringLiteral("199.03")));
}

// ------------------------------------------------------------ client statements

class ClientQueryReportsFixture : public StandardReportsTest
{
protected:
    // Creates a hire with all the rows the reports join: client, booking, vehicle line and audit
    // entry. The keys are built from ANo, so one distinct number per call keeps them unique. The
    // hire runs from AOut to two days later.
    void Booked(const QString& ANo, const QString& AAccount, const QString& ASite, TDateTime AOut)
    {
        const QString client = QStringLiteral("#K") + ANo;
        Sql(QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Account No\", \"Client Type\") values "
                           "(?, ?, ?, 'A')"),
            {client, QStringLiteral("Hirer ") + ANo, AAccount});
        Sql(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"InvoiceSite\", "
                           "\"Required Group\", \"Required CO Date\", \"Required CI Date\", VOR) values (?, 'BOOKING', "
                           "?, ?, 'A', ?, ?, 0)"),
            {ANo, client, ASite, QVariant::fromValue(AOut), QVariant::fromValue(TDateTime(AOut + 2))});
        Sql(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"PUSite\", "
                           "\"RegistrationNo\") values (?, ?, 1, ?, '')"),
            {QStringLiteral("#V") + ANo, ANo, ASite});
        // The audit entry carries the hire's own start, so one date places the booking in the
        // period for both the audit-based and the date-based reports.
        Sql(QStringLiteral("insert into AUDIT (AUDIT_PKEY, DATETIME, ITEMNAME, TOPICID, ERRORMSG, FULLNAME) values "
                           "(?, ?, 'frmBooking.pbCResOK', ?, 'No Error', 'Clerk')"),
            {QStringLiteral("#U") + ANo, QVariant::fromValue(AOut), ANo});
    }
};
using ClientQueryReportsTest = ClientServerBackendTest<ClientQueryReportsFixture>;

TEST_P(ClientQueryReportsTest, AccountPatternsReplaceTheirFirstAsteriskOnly)
{
    Booked(QStringLiteral("#B1"), QStringLiteral("ABX"), QStringLiteral("HQ"), D(5));
    Booked(QStringLiteral("#B2"), QStringLiteral("ZAB*"), QStringLiteral("HQ"), D(5));
    Booked(QStringLiteral("#B3"), QStringLiteral("ZABQ"), QStringLiteral("HQ"), D(5));
    const struct
    {
        const char* Pattern;
        const char* Bookings;
    } cases[] = {{"AB*", "#B1"}, {"*AB*", "#B2"}, {"ZABQ", "#B3"}, {"", "#B1,#B2,#B3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Pattern);
        m_dm->RunBookedOnDateReport(QStringLiteral("HQ"), QLatin1String(c.Pattern), false, D(1), D(31));
        QStringList found;
        TkbmMemTable* rows = m_dm->qryBookedOnDate;
        for (rows->First(); !rows->Eof(); rows->Next())
            found << rows->FieldByName(QStringLiteral("Booking No"))->AsString();
        // Sorted, because the order of the report's rows is not what is tested here.
        found.sort();
        EXPECT_EQ(found.join(u','), QLatin1String(c.Bookings));
    }
}

TEST_P(ClientQueryReportsTest, VehicleTypeBookedCountsTheChosenSiteOnly)
{
    Booked(QStringLiteral("#B1"), QStringLiteral("ABX"), QStringLiteral("HQ"), D(5));
    Booked(QStringLiteral("#B2"), QStringLiteral("ABY"), QStringLiteral("NTH"), D(6));
    Booked(QStringLiteral("#B3"), QStringLiteral("ABZ"), QStringLiteral("NTH"), D(7));
    // The second argument picks the site: of the three hires only the two at NTH are counted,
    // folded into one row.
    m_dm->RunVehicleTypeBookedReport(QStringLiteral("All"), QStringLiteral("NTH"), QString(), QStringLiteral("All"),
                                     D(1), D(31));
    TkbmMemTable* q = m_dm->q;
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("PUSite"))->AsString(), QStringLiteral("NTH"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("NO_OF_BOOKINGS"))->AsInteger(), 2);
    // Both the first and the last day count.
    EXPECT_EQ(q->FieldByName(QStringLiteral("NO_OF_DAYS"))->AsInteger(), 6);
    m_dm->RunVehicleTypeBookedReport(QStringLiteral("HQ"), QStringLiteral("All"), QString(), QStringLiteral("All"),
                                     D(1), D(31));
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("PUSite"))->AsString(), QStringLiteral("HQ"));
    // The originating site counts too: one of the two NTH hires was taken at HQ.
    Sql(QStringLiteral("update \"Booking\" set \"OriginatingSite\" = 'HQ' where \"Booking No\" = '#B3'"));
    // The last argument filters on the originating site. #B3 alone has HQ there but is still
    // picked up at NTH, so one row for NTH with one booking is left.
    m_dm->RunVehicleTypeBookedReport(QStringLiteral("All"), QStringLiteral("All"), QString(), QStringLiteral("HQ"),
                                     D(1), D(31));
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("PUSite"))->AsString(), QStringLiteral("NTH"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("NO_OF_BOOKINGS"))->AsInteger(), 1);
}

// ------------------------------------------------------------ the tariff rate sheet

TEST_F(StandardReportsTest, TheTariffSheetPrintsTheFifthToTheFourteenthColumn)
{
    TkbmMemTable grid;
    grid.FieldDefs().Add(QStringLiteral("Tariff_No"), ftString, 10);
    grid.FieldDefs().Add(QStringLiteral("Item_Ref"), ftString, 10);
    grid.FieldDefs().Add(QStringLiteral("Cat_Ref"), ftString, 10);
    grid.FieldDefs().Add(QStringLiteral("Description"), ftString, 30);
    // Four named columns and sixteen numbered ones. Column n holds the text "v" and n, so a
    // printed value tells which column it came from.
    for (int c = 5; c <= 20; ++c)
        grid.FieldDefs().Add(QStringLiteral("P%1").arg(c), ftString, 10);
    grid.Open();
    QVariantList row{QStringLiteral("T"), QStringLiteral("RENT"), QStringLiteral("R"), QStringLiteral("Rental")};
    for (int c = 5; c <= 20; ++c)
        row << QStringLiteral("v%1").arg(c);
    grid.AppendRecord(row);
    TTariffSheetBuilder builder;
    // The callback turns a column's id into its heading. Only P5 gets one, and the others stay
    // blank, which must not keep their values from printing.
    builder.AddSheet(QStringLiteral("STANDARD"), QStringLiteral("A"), QStringLiteral("STD"), &grid,
                     [](const QString& AId) { return AId == QLatin1String("P5") ? QStringLiteral("Day") : QString(); });
    TReportInputs inputs;
    inputs.AddDataSet(TTariffSheetBuilder::DataSetName, builder.Rows());
    // The builder's layout is rendered directly here, without the report module or its Output
    // callback.
    const TPreparedReport pages = TReportEngine::Prepare(builder.Layout(), inputs);
    ASSERT_EQ(pages.PageCount(), 1);
    const QString text = pages.PageTexts(0).join(u'\n');
    // Ten columns are printed, the fifth to the fourteenth. The first four describe the row, and
    // the values from v15 on have no place on the sheet.
    for (int c = 5; c <= 14; ++c)
        EXPECT_TRUE(text.contains(QStringLiteral("v%1").arg(c))) << c;
    EXPECT_FALSE(text.contains(QStringLiteral("v15")));
    EXPECT_TRUE(text.contains(QStringLiteral("Day")));
    EXPECT_TRUE(text.contains(QStringLiteral("Template Ref:- STANDARD")));
    EXPECT_TRUE(text.contains(QStringLiteral("Oberlaun Ltd")));
    EXPECT_TRUE(text.contains(QStringLiteral("Produced by Quorvel")));
    EXPECT_GT(builder.Layout().PageSize.width(), builder.Layout().PageSize.height()) << "landscape";
}

TEST_F(StandardReportsTest, AllGroupsWithOneRatePrintOnePagePerGroupThatHasTheRate)
{
    QComboBox rates;
    m_dm->FillRateList(&rates);
    // "All" and at least one real rate.
    ASSERT_GT(rates.count(), 1);
    EXPECT_EQ(rates.itemText(0), QStringLiteral("All"));
    m_dm->PrintTariff(QStringLiteral("All"), QStringLiteral("STD"));
    ASSERT_EQ(m_shown.size(), 1);
    // The expected number comes from the database, so it follows the seeded tariffs. The join
    // leaves out tariffs whose group does not exist, and distinct counts a group with several STD
    // tariffs once.
    const int withRate = Count(QStringLiteral("select count(distinct t.\"Group\") from TARIFF t join \"Group\" g on "
                                              "g.\"Group\" = t.\"Group\" where t.\"Rate\" = 'STD'"));
    EXPECT_EQ(m_shown[0].Pages, withRate);
    for (const char* group : {"A", "C", "LWB"})
        EXPECT_TRUE(m_shown[0].Text.contains(QStringLiteral("Charge Group:- %1").arg(QLatin1String(group)))) << group;
    // A rate no tariff has: nothing to print.
    m_dm->PrintTariff(QStringLiteral("A"), QStringLiteral("NO SUCH RATE"));
    EXPECT_EQ(m_shown.size(), 1);
}

// ------------------------------------------------------------ every report over the demonstration data

using StandardReportsBackendTest = ClientServerBackendTest<StandardReportsTest>;

TEST_P(StandardReportsBackendTest, EveryReportPrintsOverTheDemonstrationData)
{
    // The period reaches 40 days to either side of today, to take in the seeded bookings, so it
    // moves with the day of the run.
    const TDateTime from = Date() - 40, to = Date() + 40;
    const QString all = QStringLiteral("All"), hq = QStringLiteral("HQ");
    const struct
    {
        const char* What;
        std::function<void()> Run;
    } runs[] = {
        {"M.O.T.", [&] { m_dm->RunMOTDueReport(all, all, true, from, to); }},
        {"service", [&] { m_dm->RunServiceDueReport(all, all, false, from, to); }},
        {"tax", [&] { m_dm->RunRoadFundDueReport(all, all, false, from, to); }},
        {"source", [&] { m_dm->RunSourceOfBookingReport(all, from, to); }},
        {"client value", [&] { m_dm->RunClientValueReport(all, all, QString(), all, from, to); }},
        {"maintenance", [&] { m_dm->RunMaintenanceHistoryReport(all, all, from, to); }},
        {"type booked", [&] { m_dm->RunVehicleTypeBookedReport(all, all, QString(), all, from, to); }},
        {"length of hire", [&] { m_dm->RunLengthOfHireReport(all, all, QString(), all, from, to); }},
        {"price per day", [&] { m_dm->RunPricePerDayReport(all, all, QString(), all, from, to); }},
        {"on stop", [&] { m_dm->RunOnStopReport(all, all); }},
        {"bad risk", [&] { m_dm->RunBadRiskReport(all, all); }},
        {"insurance", [&] { m_dm->RunInsuranceExpiryReport(from, to); }},
        {"tariff", [&] { m_dm->PrintTariff(QStringLiteral("A"), QStringLiteral("STD")); }},
        {"turnover", [&] { m_dm->RunTurnoverReport(all, from, to); }},
        {"site revenue", [&] { m_dm->RunSiteRevenueReport(all, from, to); }},
        {"account revenue", [&] { m_dm->RunAccountRevenueReport(from, to); }},
        {"by group", [&] { m_dm->RunVehicleByGroupReport(all); }},
        {"slippage", [&] { m_dm->RunMileageSlippageReport(all, from, to); }},
        {"invoice activity", [&] { m_dm->RunInvoiceActivityReport(all, all, from, to); }},
        {"client details", [&] { m_dm->RunClientDetailsReport(QStringLiteral("S")); }},
        {"charges", [&] { m_dm->RunChargeReport(all, from, to); }},
        {"booked on date", [&] { m_dm->RunBookedOnDateReport(hq, QString(), false, from, to); }},
        {"booking analysis", [&] { m_dm->RunBookingAnalysisReport(all, false, QString(), QString(), from, to); }},
        {"MI", [&] { m_dm->RunMIReport(QString(), from, to); }},
        {"snapshot", [&] { m_dm->RunSnapshotUtilisationReport(); }},
        {"on hire", [&] { m_dm->RunPemry2Report(); }},
        {"on hire by account", [&] { m_dm->RunPemry3Report(); }},
        {"booking revenue", [&] { m_dm->RunBookingRevenueReport(all, all, 0, from, to); }},
        {"miles", [&] { m_dm->RunVehicleMilesTravelledReport(all, false, from, to); }},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.What);
        const int before = m_shown.size();
        // A report that raises is recorded as a failure and the loop goes on, so one run names all
        // the reports that raise.
        try {
            r.Run();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        // Each run must output exactly one report. This check ends the test, because the ones
        // after it read the last entry, which would belong to an earlier report.
        ASSERT_EQ(m_shown.size(), before + 1);
        EXPECT_GE(m_shown.last().Pages, 1);
        // Layouts carry one of two footers. Finding either shows that the page was rendered down
        // to its fixed texts, even where the data gives no rows.
        EXPECT_TRUE(m_shown.last().Text.contains(QStringLiteral("Page 1 of"))
                    || m_shown.last().Text.contains(QStringLiteral("Produced by Quorvel")))
            << m_shown.last().Text.left(200).toStdString();
    }
}

std::string BackendOf(const testing::TestParamInfo<TSqlBackend>& AInfo)
{
    // The text becomes part of the test's name, where googletest allows only letters, digits and
    // underscores. Names must also differ, so a further backend needs its own branch here.
    return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite") : std::string("PostgreSQL");
}

// The TEST_P suites run only through these instantiations, once with each database; a new
// parameterised suite needs one of its own.
INSTANTIATE_TEST_SUITE_P(Backends, DaySheetAnalysisTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendOf);
INSTANTIATE_TEST_SUITE_P(Backends, ClientQueryReportsTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendOf);
INSTANTIATE_TEST_SUITE_P(Backends, StandardReportsBackendTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendOf);

} // namespace
