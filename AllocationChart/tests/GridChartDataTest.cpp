/*
 * Checks the data module behind the vehicle allocation chart, without a window. The two filter
 * tests call static rules and need no database, while the others run once for each SQL backend and
 * build the module on the fixture's client. There, Init hands the module its data object and site
 * before the chart is fetched or a list is opened, and the results are judged by return values, by
 * the Messages collected in the fixture, or by reading the table back. A move combines two
 * cursors: the chart's current vehicle record is the target and the passed source holds the
 * booking.
 */
#include "ChartClientFixture.h"

#include "AllocationChart/UCSALLOCDATA.h"
#include "AllocationChart/UdmAllocChartVehicle.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelSitesConfigGroup.h"
#include "contracts/AllocChartDataContract.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/FieldAccess.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <gtest/gtest.h>

namespace {

// A whole TDateTime day number. Fractions are times of day, so Day + 0.5 is noon of the same day
// and Day + 1 is the next one.
constexpr double Day = 46000;

TEST(GridChartFilter, RowsShowByTheirSiteGroupAndStatus)
{
    // The site filter is a quoted, comma-separated list as SQL would take it, whereas the groups
    // are a real string list.
    TChartFilters sites;
    sites.Site = QStringLiteral("'01','02'");
    TChartFilters vor;
    vor.Status = QStringLiteral("VOR");
    TChartFilters groups;
    groups.Groups = {QStringLiteral("A"), QStringLiteral("B")};
    TChartFilters registration;
    registration.Registration = QStringLiteral("AB1");
    // A default TChartFilters restricts nothing, so each case sets one filter and shows its effect
    // alone. Status is compared without regard to case or trailing blanks ("vor   " passes "VOR"),
    // and a registration matches on any part of it ("AB1" is inside "XAB12" but not "XY12").
    const struct
    {
        const char* Name;
        TChartFilters Filters;
        const char* Site;
        const char* Group;
        const char* Status;
        const char* Registration;
        bool Shown;
    } cases[] = {{"listed site", sites, "02", "A", "AVAILABLE", "R1", true},
                 {"unlisted site", sites, "03", "A", "AVAILABLE", "R1", false},
                 {"all sites", TChartFilters(), "03", "A", "AVAILABLE", "R1", true},
                 {"vor with blanks", vor, "01", "A", "vor   ", "R1", true},
                 {"not vor", vor, "01", "A", "AVAILABLE", "R1", false},
                 {"listed group", groups, "01", "B", "AVAILABLE", "R1", true},
                 {"other group", groups, "01", "C", "AVAILABLE", "R1", false},
                 {"registration part", registration, "01", "A", "AVAILABLE", "XAB12", true},
                 {"other registration", registration, "01", "A", "AVAILABLE", "XY12", false}};
    // The category, the code after it and the model are the same in all cases. No case filters on
    // them, so they cannot decide a result.
    for (const auto& c : cases)
        EXPECT_EQ(TdmAllocChartBooking::Accepts(c.Filters, QString::fromLatin1(c.Site), QString::fromLatin1(c.Group),
                                                QStringLiteral("CAT"), QStringLiteral("01"), QStringLiteral("Corsa"),
                                                QString::fromLatin1(c.Status), QString::fromLatin1(c.Registration)),
                  c.Shown)
            << c.Name;
}

// The second setting counts only when the first is on: with the first off both calls give 1000.
// With both on the flag is -1, the value that the "Virtual" column holds for a virtual site.
TEST(GridChartFilter, TheManagedSiteSettingsChooseTheVirtualFlag)
{
    EXPECT_EQ(TdmAllocChartVehicle::VirtualFlag(false, false), 1000);
    EXPECT_EQ(TdmAllocChartVehicle::VirtualFlag(false, true), 1000);
    EXPECT_EQ(TdmAllocChartVehicle::VirtualFlag(true, false), 999);
    EXPECT_EQ(TdmAllocChartVehicle::VirtualFlag(true, true), -1);
}

using GridChartDataTest = ClientServerBackendTest<ChartClientFixture>;

TEST_P(GridChartDataTest, ADrawnBookingMustBeOfTheCreateKindAndNameAVehicle)
{
    TdmAllocChartVehicle chart(nullptr, &m_app->Client());
    QStringList created;
    // The creator stands in for the booking screen and records registration and site, so the list
    // shows which calls got through as well as what they carried.
    chart.SetBookingCreator([&](const TReturn& AReturn, const QString& ASite) { created << AReturn.RegNo + u'@' + ASite; });
    TReturn view;
    view.ReturnType = TReturn::rtViewBooking;
    view.RegNo = QStringLiteral("R1");
    // The wrong kind must throw. Without ADD_FAILURE a call that returned normally would pass
    // unnoticed.
    try {
        chart.CreateBooking(view);
        ADD_FAILURE() << "a view was taken for a booking";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Return Type is not of type Create Booking"));
    }
    TReturn blank;
    blank.ReturnType = TReturn::rtCreateBooking;
    chart.CreateBooking(blank);
    // A blank registration is told to the user as a message and does not throw, unlike the wrong
    // kind above.
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Please select a vehicle the registration number cannot be blank")});
    TReturn contract = blank;
    contract.ReturnType = TReturn::rtContractHire;
    contract.RegNo = QStringLiteral("R1");
    // Contract hire is the third outcome: it neither throws nor reaches the creator, as the single
    // entry expected at the end proves.
    chart.CreateBooking(contract);
    TReturn drawn = contract;
    drawn.ReturnType = TReturn::rtCreateBooking;
    drawn.Site = QStringLiteral("NTH");
    chart.CreateBooking(drawn);
    // HQ is the central-reservations site: the booking is the vehicle's site's.
    EXPECT_EQ(created, QStringList{QStringLiteral("R1@NTH")});
}

TEST_P(GridChartDataTest, TheChartFetchesEveryTimeAndAnswersWhetherTheDayChanged)
{
    TdmAllocChartVehicle chart(nullptr, &m_app->Client());
    TCSALLOCDATA data;
    int calls = 0;
    // Replaces the server call, so the test counts fetches and needs no chart rows. The reply says
    // that nothing changed, which shows that the answer of RefreshChart depends on the day and not
    // on new data.
    data.SetRequest([&](const QVariantList&) {
        ++calls;
        return QVariant(Packed<AllocChartDataContract::Reply>(
            {{AllocChartDataContract::Reply::Status, QStringLiteral("NOUPDATES")},
             {AllocChartDataContract::Reply::Stamp, QString()}}));
    });
    chart.Init(&data, QStringLiteral("HQ"), false);
    try {
        chart.GetChartData(TDateTime(0.0));
        ADD_FAILURE() << "a zero date was fetched";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Date passed to Alloc Chart is zero."));
    }
    // The first fetch counts as a changed day. Day + 0.5 falls on the same day and answers false,
    // and Day + 1 answers true again.
    EXPECT_TRUE(chart.RefreshChart(TDateTime(Day)));
    EXPECT_FALSE(chart.RefreshChart(TDateTime(Day + 0.5)));
    EXPECT_TRUE(chart.RefreshChart(TDateTime(Day + 1)));
    // Three refreshes make three requests, even the one that answered false. The zero date made
    // none, because it is refused before the request.
    EXPECT_EQ(calls, 3);
    // The start date is still the first day fetched, although the last refresh was for Day + 1.
    EXPECT_DOUBLE_EQ(chart.GetStartDate().Value(), Day);
    chart.SetStatus(QStringLiteral("VOR"));
    // The day is the same as in the last refresh, so only the changed filter can make the next
    // answer true.
    chart.SetFilterChanged(true);
    EXPECT_TRUE(chart.RefreshChart(TDateTime(Day + 1)));
    // The special dates were opened by Init.
    EXPECT_EQ(chart.SpecialDateColour(TDateTime(46016.4)), 255);
    EXPECT_EQ(chart.SpecialDateColour(TDateTime(46030)), -1);
}

TEST_P(GridChartDataTest, OnlyVirtualManagedSitesCountWithBothSettingsOn)
{
    // HQ manages NTH and STH; STH is made virtual.
    m_app->Exec(QStringLiteral("update \"Site Details\" set \"Virtual\" = -1 where \"Site ID\" = 'STH'"));
    // One booking for each site: GU1 at the chart's own site, GU2 at a plain managed site and GU3
    // at the virtual one.
    for (const char* row : {"GU1:HQ", "GU2:NTH", "GU3:STH"}) {
        const QStringList p = QString::fromLatin1(row).split(u':');
        Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"InvoiceSite\") values (:n, 'BOOKING', :s)"),
             {p[0], p[1]});
        // The row has no registration number and its unallocated flag is -1, which puts it among
        // the unallocated bookings.
        Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"PUDate\", "
                            "\"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", \"ReturnSite\", unallocated) values "
                            "(:k, :n, 1, 'BOOKING', :pu, '09:00', :rt, '09:00', :s, :s2, -1)"),
             {QStringLiteral("v-") + p[0], p[0], Day, Day + 1, p[1], p[1]});
    }
    TQuorvelSitesConfigGroup* sites = QuorvelConfigManager()->QuorvelSitesConfigGroup();
    TdmAllocChartVehicle chart(nullptr, &m_app->Client());
    // The list is queried apart from the chart data, so no data object is needed here.
    chart.Init(nullptr, QStringLiteral("HQ"), false);
    // Opens the list anew on each call, so settings changed after Init take effect. Rows without
    // the GU prefix are left out and the rest sorted, which keeps the result independent of other
    // data and of the row order of the backend.
    auto listed = [&chart] {
        TDataSource source;
        QStringList rows;
        if (chart.OpenUnallocatedBookings(&source))
            for (TDataSet* ds = source.DataSet(); !ds->Eof(); ds->Next())
                if (FieldText(ds, "BookingNo").startsWith(QStringLiteral("GU")))
                    rows << FieldText(ds, "BookingNo");
        rows.sort();
        return rows.join(u',');
    };
    // With managed sites off only HQ's own booking counts. With both settings on, NTH drops out
    // because it is not virtual, but HQ stays although it is not virtual either.
    const struct
    {
        bool Managed, OnlyVirtual;
        const char* Rows;
    } cases[] = {{false, false, "GU1"}, {true, false, "GU1,GU2,GU3"}, {true, true, "GU1,GU3"}};
    for (const auto& c : cases) {
        sites->SetSitesIncludeManagedSitesInCresUnallocCount(c.Managed);
        sites->SetSitesIncludeOnlyVirtualManagedSitesInCresUnallocCount(c.OnlyVirtual);
        EXPECT_EQ(listed(), QString::fromLatin1(c.Rows)) << c.Managed << c.OnlyVirtual;
    }
}

TEST_P(GridChartDataTest, AMoveAnswersWhetherTheServerMadeIt)
{
    Exec(QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", \"Group\", \"Current Site\") "
                        "values ('SGM1', 'GM1', 'A', 'HQ')"));
    Exec(QStringLiteral("insert into \"Vehicle Stats\" (\"Registration No\", \"Status\") values ('GM1', 'AVAILABLE')"));
    Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"InvoiceSite\") values ('GMB', 'BOOKING', 'HQ')"));
    Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"PUDate\", "
                        "\"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", \"ReturnSite\", \"Lock Allocated Reg No\") "
                        "values ('v-GMB', 'GMB', 1, 'BOOKING', :pu, '09:00', :rt, '09:00', 'HQ', 'HQ', -1)"),
         {Day, Day + 1});
    TdmAllocChartVehicle chart(nullptr, &m_app->Client());
    // This data object has the client, so GetChartData brings real vehicles from the server.
    TCSALLOCDATA data(nullptr, &m_app->Client());
    chart.Init(&data, QStringLiteral("HQ"), false);
    chart.GetChartData(TDateTime(Day));
    // Makes GM1 the current chart record, which is the vehicle the booking will be moved to. The
    // test stops here if it is missing, since the move would have no proper target.
    ASSERT_TRUE(chart.qAllocChart()->Locate(QStringLiteral("RegistrationNo"), QStringLiteral("GM1")));
    // The query is owned here and must outlive the data source that points to it. Declared first,
    // it is destroyed last.
    std::unique_ptr<TMWClientQuery> row(QuorvelDataLayer()->CreateRawQuery(true));
    QuorvelDataLayer()->SetSQL(row.get(), QStringLiteral("select \"BKVeh\", \"BookingNo\", \"RegistrationNo\" from "
                                                         "\"BookVehicle\" where \"BKVeh\" = 'v-GMB'"));
    QuorvelDataLayer()->OpenQuery(row.get(), {}, true, rlkFromComment);
    TDataSource source;
    source.SetDataSet(row.get());
    // Locked: refused, and left where it was.
    EXPECT_FALSE(chart.MoveBooking(&source));
    // The lock is lifted in the table only. The open row does not select that column, so the
    // second try succeeds because the lock is judged on the server.
    Exec(QStringLiteral("update \"BookVehicle\" set \"Lock Allocated Reg No\" = 0 where \"BKVeh\" = 'v-GMB'"));
    EXPECT_TRUE(chart.MoveBooking(&source));
    EXPECT_EQ(Value(QStringLiteral("select \"RegistrationNo\" from \"BookVehicle\" where \"BKVeh\" = 'v-GMB'")).toString(),
              QStringLiteral("GM1"));
}

// Runs each TEST_P above once on SQLite and once on PostgreSQL, with BackendName naming the
// instances.
INSTANTIATE_TEST_SUITE_P(Backends, GridChartDataTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
