/*
 * Runs the dashboard against an in-process server on a test database: first its queries, then the
 * form, then the layout on its own. A shared fixture opens the database, starts the server and
 * client on it and writes vehicles, bookings and charges as SQL through that client, so the data
 * takes the same middleware route as the dashboard's own reads. The query tests reopen data module
 * queries and compare their rows as text. The form tests look at the Qt series behind the charts,
 * at exported pictures and at the ini file, with a temporary folder as the current folder. The
 * client must exist before a row is written.
 */
#include "InProcessAppClient.h"
#include "TestDatabases.h"

#include "ClientCommon/uDashboardConfigGroup.h"
#include "ClientCommon/uLateModule.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "Common/qmClasses.h"
#include "Common/qmUtils.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelEnvironment.h"
#include "charts/ChartsModule.h"
#include "Source/dashboard/UdmQuorvelWidget.h"
#include "Source/dashboard/UfrmQuorvelWidget.h"
#include "Source/dashboard/uDashboardLayout.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTime.h"
#include "vcl/DateTimeFormat.h"
#include "ui/Dialogs.h"
#include "vcl/IniFiles.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QFile>
#include <QPieSeries>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The Qt chart behind a chart of the dashboard.
QChart* QtChart(const TWidgetChart* AChart)
{
    // The chart and its View must exist. The result is null when the view's widget is not a
    // QChartView, which lets a test compare it with nullptr.
    auto* view = qobject_cast<QChartView*>(AChart->View->Widget());
    return view ? view->chart() : nullptr;
}

// A server on the real schema, emptied of its demonstration vehicles; each test writes the
// vehicles and bookings it reads.
class DashboardFixture
{
protected:
    explicit DashboardFixture(TSqlBackend ABackend) : m_db(ABackend) {}

    // AAsShipped keeps the schema's demonstration rows as they are.
    bool Start(bool AAsShipped = false)
    {
        // Leaves m_app empty when the backend cannot be reached, so a caller must stop on false
        // before it runs any SQL.
        if (!m_db.Available())
            return false;
        m_app = std::make_unique<TInProcessAppClient>(m_db.UrlText());
        if (AAsShipped)
            return true;
        // Both tables are emptied, so the exact counts expected later come only from vehicles the
        // test adds.
        Exec(QStringLiteral("delete from \"Vehicle Stats\""));
        Exec(QStringLiteral("delete from \"Vehicle\""));
        Exec(QStringLiteral("update \"Group\" set \"Category ID\" = 'vc-1' where \"Group\" = 'A'"));
        Exec(QStringLiteral("update \"Group\" set \"Category ID\" = 'vc-2' where \"Group\" = 'C'"));
        // D shares category vc-2 with C. A D car that is off fleet but still counted would
        // therefore show up in the category figures as well as in the group ones.
        Exec(QStringLiteral(
            "insert into \"Group\" (GROUP_PKEY, \"Group\", \"Category ID\") values ('grp-d', 'D', 'vc-2')"));
        return true;
    }
    void Exec(const QString& ASql)
    {
        TMWClientQuery q;
        q.SetClient(&m_app->Client());
        q.SetSQL(ASql);
        q.ExecSQL();
    }
    // The registration number doubles as the stock code. The status goes into a second table under
    // the same registration number, so a vehicle is complete only after both inserts.
    void AddVehicle(const QString& ARegNo, const QString& ASite, const QString& AGroup, const QString& AStatus)
    {
        Exec(QStringLiteral(
                 "insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", \"Current Site\", \"Group\") "
                 "values ('%1', '%1', '%2', '%3')")
                 .arg(ARegNo, ASite, AGroup));
        Exec(QStringLiteral("insert into \"Vehicle Stats\" (\"Registration No\", \"Status\") values ('%1', '%2')")
                 .arg(ARegNo, AStatus));
    }
    // One booking with one vehicle row (sequence 1); the row has the booking's status.
    void AddBooking(const QString& ANo, const QString& AStatus, const QString& ARegNo, double APickUp,
                    const QString& APickUpTime, double AReturn, const QString& AReturnTime, const QString& APickUpSite,
                    const QString& AReturnSite, int AVor = 0)
    {
        // VOR is set on the booking and not on its vehicle row; callers that pass nothing get 0,
        // and the VOR hire of the test fleet passes -1.
        Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", VOR) values ('%1', '%2', %3)")
                 .arg(ANo, AStatus)
                 .arg(AVor));
        AddBookVehicle(ANo, 1, AStatus, ARegNo, APickUp, APickUpTime, AReturn, AReturnTime, APickUpSite, AReturnSite);
    }
    // Adds a vehicle row to a booking that is already there. The key joins number and sequence, so
    // sequence 2 of X1 becomes X1-2, and a sequence may be used once per booking.
    void AddBookVehicle(const QString& ANo, int ASeqNo, const QString& AStatus, const QString& ARegNo, double APickUp,
                        const QString& APickUpTime, double AReturn, const QString& AReturnTime,
                        const QString& APickUpSite, const QString& AReturnSite)
    {
        // The arg calls fill the lowest placeholders left, so their order must follow the
        // numbering: after the number and sequence, the pair of registration and status takes %3
        // and %4. Dates are written in fixed notation with six decimals, so 46000.25 arrives as
        // 46000.250000 and keeps its time of day.
        Exec(QStringLiteral(
                 "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", \"Status\", "
                 "\"PUDate\", \"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", \"ReturnSite\") "
                 "values ('%1-%2', '%1', %2, '%3', '%4', %5, '%6', %7, '%8', '%9', '%10')")
                 .arg(ANo)
                 .arg(ASeqNo)
                 .arg(ARegNo, AStatus)
                 .arg(APickUp, 0, 'f', 6)
                 .arg(APickUpTime)
                 .arg(AReturn, 0, 'f', 6)
                 .arg(AReturnTime, APickUpSite, AReturnSite));
    }
    void AddCharge(const QString& AId, const QString& ABookingNo, const QString& AItem, int ANet)
    {
        Exec(QStringLiteral(
                 "insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Item_Ref, Net) values ('%1', '%2', '%3', %4)")
                 .arg(AId, ABookingNo, AItem)
                 .arg(ANet));
    }
    // Gives one string per row with the values joined by a bar, in the order the query returns
    // them, so the expected lists check the sorting as well as the figures.
    static QStringList Rows(TMWClientQuery* AQuery, const QStringList& AFields)
    {
        QStringList rows;
        // Closing first makes the query run again, even if it was open from an earlier read.
        AQuery->Close();
        AQuery->Open();
        for (AQuery->First(); !AQuery->Eof(); AQuery->Next()) {
            QStringList values;
            for (const QString& f : AFields) {
                // The first field is the row's label and is read as text. The others go through a
                // float with up to ten significant digits, so a count of 2 reads "2" whether the
                // backend returns an integer or a decimal.
                const TField* field = AQuery->FieldByName(f);
                // Figures as numbers, whatever type the backend gives them.
                values.append(f == AFields.first() ? field->AsString() : QString::number(field->AsFloat(), 'g', 10));
            }
            rows.append(values.join(u'|'));
        }
        return rows;
    }

    // Declared before m_app, so that the client and server are destroyed before the database they
    // use.
    TTestDatabase m_db;
    std::unique_ptr<TInProcessAppClient> m_app;
};

// Runs its tests once per backend given at the instantiation below, with a fresh database fixture
// for each run.
class DashboardQueryTest : public DashboardFixture, public testing::TestWithParam<TSqlBackend>
{
protected:
    DashboardQueryTest() : DashboardFixture(GetParam()) {}
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running without a client. TearDown still
        // runs, and resetting an empty pointer does nothing.
        if (!Start())
            GTEST_SKIP() << TTestDatabase::SkipReason();
    }
    void TearDown() override { m_app.reset(); }

    // Northam: two A cars, one on hire. Easton: a C car ready and one on a VOR hire.
    // Southby has only an off-fleet car; group D has only an off-fleet car.
    void AddFleet()
    {
        AddVehicle(QStringLiteral("NA1"), QStringLiteral("NORTHAM"), QStringLiteral("A"), QStringLiteral("ON HIRE"));
        AddVehicle(QStringLiteral("NA2"), QStringLiteral("NORTHAM"), QStringLiteral("A"), QStringLiteral("AVAILABLE"));
        // This car and SC1 are there to be left out: if they were counted, Southby would appear as
        // a third site, D as a third group, and the shares of Northam and C would drop from 50 to
        // 33.
        AddVehicle(QStringLiteral("ND1"), QStringLiteral("NORTHAM"), QStringLiteral("D"), QStringLiteral("OFF_FLEET"));
        AddVehicle(QStringLiteral("SC1"), QStringLiteral("SOUTHBY"), QStringLiteral("C"), QStringLiteral("OFF_FLEET"));
        AddVehicle(QStringLiteral("EC1"), QStringLiteral("EASTON"), QStringLiteral("C"), QStringLiteral("READY"));
        AddVehicle(QStringLiteral("EC2"), QStringLiteral("EASTON"), QStringLiteral("C"), QStringLiteral("ON HIRE"));
        // Out and in on the same day: one hire day.
        AddBooking(QStringLiteral("B1"), QStringLiteral("ON HIRE"), QStringLiteral("NA1"), 46000.25,
                   QStringLiteral("06:00"), 46000.4, QStringLiteral("09:36"), QStringLiteral("NORTHAM"),
                   QStringLiteral("NORTHAM"));
        // Rent and cover make 50 for B1. The fuel line is there to be ignored; with it the booking
        // would come to 149.
        AddCharge(QStringLiteral("c1"), QStringLiteral("B1"), QStringLiteral("RENT"), 40);
        AddCharge(QStringLiteral("c2"), QStringLiteral("B1"), QStringLiteral("CDW"), 10);
        AddCharge(QStringLiteral("c3"), QStringLiteral("B1"), QStringLiteral("FUEL"), 99);
        // Three days for 100, picked up at Northam too.
        AddBooking(QStringLiteral("B2"), QStringLiteral("ON HIRE"), QStringLiteral("EC2"), 46000,
                   QStringLiteral("09:00"), 46003, QStringLiteral("09:00"), QStringLiteral("NORTHAM"),
                   QStringLiteral("EASTON"), -1);
        AddCharge(QStringLiteral("c4"), QStringLiteral("B2"), QStringLiteral("RENT"), 100);
    }
};

// Two cars remain at each site and in each group, one of them on hire, hence the 50 in all the
// utilisation rows. EC2 shows two rules at once: its VOR hire still counts as on hire for
// utilisation, but in the status figures it moves from ON_HIRE to VOR and is not counted twice.
TEST_P(DashboardQueryTest, FleetFiguresLeaveOutWhatIsOffFleet)
{
    AddFleet();
    TdmQuorvelWidget dm(nullptr, &m_app->Client());
    const QString site = QStringLiteral("Current Site"), group = QStringLiteral("Group");
    EXPECT_EQ(Rows(dm.qFleetSize, {site, QStringLiteral("COUNT")}),
              (QStringList{QStringLiteral("EASTON|2"), QStringLiteral("NORTHAM|2")}));
    EXPECT_EQ(Rows(dm.qFleetSizeByGroup, {group, QStringLiteral("COUNT")}),
              (QStringList{QStringLiteral("A|2"), QStringLiteral("C|2")}));
    EXPECT_EQ(Rows(dm.qUtilSite, {site, QStringLiteral("ON_HIRE")}),
              (QStringList{QStringLiteral("EASTON|50"), QStringLiteral("NORTHAM|50")}));
    EXPECT_EQ(Rows(dm.qUtilGroup, {group, QStringLiteral("PERCENTAGE")}),
              (QStringList{QStringLiteral("A|50"), QStringLiteral("C|50")}));
    EXPECT_EQ(Rows(dm.qUtilByCategory, {QStringLiteral("Description"), QStringLiteral("ON_HIRE")}),
              (QStringList{QStringLiteral("Hatchback|50"), QStringLiteral("Panel van|50")}));
    EXPECT_EQ(Rows(dm.qUtilByCategoryType, {QStringLiteral("VEHICLE_CATEGORY_TYPE"), QStringLiteral("ON_HIRE")}),
              (QStringList{QStringLiteral("COM|50"), QStringLiteral("PAS|50")}));
    // The on-hire car of a VOR booking counts as VOR.
    EXPECT_EQ(
        Rows(dm.qVehicleStatusBySite, {site, QStringLiteral("AVAILABLE"), QStringLiteral("READY"),
                                       QStringLiteral("RETURNED"), QStringLiteral("ON_HIRE"), QStringLiteral("VOR")}),
        (QStringList{QStringLiteral("EASTON|0|1|0|0|1"), QStringLiteral("NORTHAM|1|0|0|1|0")}));
}

// The rental figure is revenue divided by hire days, and the fleet figure is that scaled by the
// share of cars on hire. For C that is 100 / 3 = 33.33 and half of it, 16.67, both rounded to two
// decimals.
TEST_P(DashboardQueryTest, RatePerDayIsRentAndCoverOverHireDays)
{
    AddFleet();
    TdmQuorvelWidget dm(nullptr, &m_app->Client());
    const QStringList figures{QStringLiteral("RENTAL_REV_PER_DAY"), QStringLiteral("FLEET_REV_PER_DAY")};
    // A: 50 over one day, 1 of 2 on hire. C: 100 over three days, 1 of 2 on hire.
    EXPECT_EQ(Rows(dm.qRatePerDay, QStringList{QStringLiteral("Group")} + figures),
              (QStringList{QStringLiteral("A|50|25"), QStringLiteral("C|33.33|16.67")}));
    // Both picked up at Northam: 150 over four days, scaled by the largest counts of A and C.
    EXPECT_EQ(Rows(dm.qRatePerDayBySite, QStringList{QStringLiteral("PUSite")} + figures),
              QStringList{QStringLiteral("NORTHAM|37.5|18.75")});
}

// Each booking is placed to land in one column of one site, or in none, so a wrong rule changes a
// known figure in the expected rows.
TEST_P(DashboardQueryTest, DiarySummaryCountsTheDaysWork)
{
    // The clock is read once and the day and the later time are both derived from it, so they
    // cannot fall on different days.
    const double now = Now().Value();
    const double today = std::floor(now);
    // Rows due later today need an hour of the day left.
    if (now - today > 22.0 / 24)
        GTEST_SKIP() << "too late in the day for rows due later today";
    // One hour ahead, as hours and minutes. The check above stops at 22:00, so this is 23:00 at
    // the latest and still belongs to today.
    const QString later = FormatDateTime(QStringLiteral("hh:nn"), TDateTime(now + 1.0 / 24));
    const QString north = QStringLiteral("NORTHAM"), east = QStringLiteral("EASTON");
    const QString morning = QStringLiteral("09:00");
    // On hire and due back later today: the single DUE_TO_RETURN at Northam.
    AddBooking(QStringLiteral("R1"), QStringLiteral("ON HIRE"), QString(), today - 2, morning, today, later, north,
               north);
    // Due back yesterday, so an overdue return. R3 is the second one: its unreadable time counts
    // as 00:00 today, which has passed, and its lower-case status is still recognised.
    AddBooking(QStringLiteral("R2"), QStringLiteral("OVERDUE_CI"), QString(), today - 3, morning, today - 1, morning,
               north, north);
    // A time that is not hh:nn is midnight.
    AddBooking(QStringLiteral("R3"), QStringLiteral("on hire"), QString(), today - 3, morning, today,
               QStringLiteral("ab:cd"), north, north);
    // Picked up at Easton and returned to Northam. It is counted as needing check-in at Northam,
    // which shows that returns go by the return site.
    AddBooking(QStringLiteral("F1"), QStringLiteral("FINALISED"), QString(), today - 5, morning, today - 2, morning,
               east, north);
    // A pick-up missed yesterday is overdue although the status still says BOOKING; P2 carries the
    // overdue status itself. Together they give Easton its 2.
    AddBooking(QStringLiteral("P1"), QStringLiteral("BOOKING"), QString(), today - 1, morning, today + 2, morning, east,
               east);
    AddBooking(QStringLiteral("P2"), QStringLiteral("OVERDUE_PU"), QString(), today - 1, morning, today + 2, morning,
               east, east);
    // A vehicle being checked out is still due for pick-up while its time has not come.
    AddBooking(QStringLiteral("P3"), QStringLiteral("CHECKING OUT"), QString(), today, later, today + 2, morning, east,
               east);
    // Not yet due, not in the diary, and an unconfirmed booking whatever its date.
    AddBooking(QStringLiteral("P4"), QStringLiteral("BOOKING"), QString(), today + 1, morning, today + 2, morning, east,
               east);
    AddBooking(QStringLiteral("E1"), QStringLiteral("ENQUIRY"), QString(), today - 1, morning, today + 2, morning, east,
               east);
    // The only booking at Southby. It adds to none of the five columns, yet it makes the site
    // appear, as a row of zeros.
    AddBooking(QStringLiteral("U1"), QStringLiteral("UNCONFIRMED"), QString(), today + 5, morning, today + 6, morning,
               QStringLiteral("SOUTHBY"), QStringLiteral("SOUTHBY"));
    // After a changeover only the vehicle now on the booking counts: due back tomorrow.
    AddBooking(QStringLiteral("X1"), QStringLiteral("ON HIRE"), QString(), today - 4, morning, today - 1, morning,
               north, north);
    // Sequence 1 was due back yesterday and would raise Northam's overdue returns to 3 if it were
    // still counted. Sequence 2 is due tomorrow and so adds nothing either.
    AddBookVehicle(QStringLiteral("X1"), 2, QStringLiteral("ON HIRE"), QString(), today - 1, morning, today + 1,
                   morning, north, north);

    TdmQuorvelWidget dm(nullptr, &m_app->Client());
    EXPECT_EQ(Rows(dm.qDailyDiarySummary, {QStringLiteral("Current Site"), QStringLiteral("DUE_TO_RETURN"),
                                           QStringLiteral("OVERDUE_RETURN"), QStringLiteral("OVERDUE_PICKUP"),
                                           QStringLiteral("DUE_TO_PICKUP"), QStringLiteral("NEEDS_TO_BE_CHECKED_IN")}),
              (QStringList{QStringLiteral("EASTON|0|0|2|1|0"), QStringLiteral("NORTHAM|1|2|0|0|1"),
                           QStringLiteral("SOUTHBY|0|0|0|0|0")}));
}

// Makes six runs out of the three tests above. Those of a backend that is not available are
// reported as skipped.
INSTANTIATE_TEST_SUITE_P(Backends, DashboardQueryTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

// Tests the form on SQLite alone. Here a database that cannot start is a failure and not a skip.
class DashboardFormTest : public DashboardFixture, public testing::Test
{
protected:
    DashboardFormTest() : DashboardFixture(TSqlBackend::SQLite) {}
    void SetUp() override
    {
        // The test's own name decides the data: one that starts with "Demonstration" keeps the
        // rows of the schema, others begin without vehicles. Renaming a test across that line
        // changes what it reads.
        ASSERT_TRUE(Start(QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name())
                              .startsWith(u"Demonstration")));
        // Remembered before the move, for TearDown. The form keeps its layout file in the current
        // folder, so the temporary one gives each test a clean start and keeps the file out of the
        // working folder.
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        TLateModule::SetFolder(QStringLiteral(QUORVEL_MODULE_DIR));
    }
    // Goes back to the earlier folder before m_dir is destroyed, since some platforms do not
    // remove a folder that is still current.
    void TearDown() override
    {
        TLateModule::SetFolder(QString());
        QDir::setCurrent(m_previous);
        m_app.reset();
    }
    // Three vehicles and no bookings: two in group A and one in C.
    void AddSmallFleet()
    {
        AddVehicle(QStringLiteral("NA1"), QStringLiteral("NORTHAM"), QStringLiteral("A"), QStringLiteral("ON HIRE"));
        AddVehicle(QStringLiteral("NA2"), QStringLiteral("NORTHAM"), QStringLiteral("A"), QStringLiteral("AVAILABLE"));
        AddVehicle(QStringLiteral("EC1"), QStringLiteral("EASTON"), QStringLiteral("C"), QStringLiteral("READY"));
    }

    QTemporaryDir m_dir;
    QString m_previous;
};

} // namespace

// The QChart is fetched once and used across both refreshes, so a refresh must fill the existing
// chart and not replace it.
TEST_F(DashboardFormTest, ChartsReadTheirQueriesAndKeepTheirDataWhenOneFails)
{
    AddSmallFleet();
    TfrmQuorvelWidget form(nullptr, &m_app->Client());
    form.RefreshCharts();
    QChart* fleet = QtChart(form.Chart(QStringLiteral("fleetSizeByGroup")));
    ASSERT_EQ(fleet->series().size(), 1);
    auto* pie = qobject_cast<QPieSeries*>(fleet->series()[0]);
    ASSERT_TRUE(pie);
    // One slice per group, A with 2 and C with 1.
    EXPECT_EQ(pie->count(), 2);
    EXPECT_EQ(pie->sum(), 3.0);

    // A query that fails later keeps what its chart showed.
    form.DataModule()->qFleetSizeByGroup->SetSQL(QStringLiteral("select * from no_such_table"));
    form.RefreshCharts();
    // The series is looked up again because the refresh may have replaced it. value(0) gives null
    // for an empty chart, so a lost series fails the assertion below and does not index past the
    // end.
    pie = qobject_cast<QPieSeries*>(fleet->series().value(0));
    ASSERT_TRUE(pie);
    EXPECT_EQ(pie->sum(), 3.0);
}

// Checks the colours, the value labels and the exported picture on one form, using the status
// chart because it has five series.
TEST_F(DashboardFormTest, SeriesColoursStepDownFromTheBaseAndValuesFollowTheButton)
{
    AddSmallFleet();
    TfrmQuorvelWidget form(nullptr, &m_app->Client());
    form.RefreshCharts();
    // The step is taken from the whole colour number and not per channel. The low byte 0x40 is
    // less than 100, so series 1 borrows from the byte above and becomes 0x00C07FDC.
    const TColor base = 0x00C08040;
    form.ColourSeries(base);
    auto* bars =
        qobject_cast<QBarSeries*>(QtChart(form.Chart(QStringLiteral("vehicleStatusBySite")))->series().value(0));
    ASSERT_TRUE(bars);
    ASSERT_EQ(bars->barSets().size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(QColorToTColor(bars->barSets()[i]->color()), base - 100 * i) << i;
    EXPECT_EQ(bars->barSets()[4]->label(), QStringLiteral("VOR"));

    // Only the action is toggled, so this also proves that it is connected to the charts.
    form.tbShowValues->setChecked(true);
    EXPECT_TRUE(bars->isLabelsVisible());
    form.tbShowValues->setChecked(false);
    EXPECT_FALSE(bars->isLabelsVisible());

    // The chart on the screen, at its own size there.
    form.resize(1400, 900);
    form.show();
    // The export is taken from a chart that has really been laid out, so the window must be on the
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QString file = m_dir.filePath(QStringLiteral("chart"));
    ASSERT_TRUE(form.ExportAsJpeg(*form.Chart(QStringLiteral("vehicleStatusBySite")), file));
    const QImage saved(file + QStringLiteral(".jpg"));
    EXPECT_EQ(saved.size(), QSize(1000, 500));
    // The chart is drawn to fill the picture: its axis reaches the right-hand edge.
    int drawnAtTheRight = 0;
    // Looks at the last 100 columns in every second row and counts pixels with a grey value under
    // 240, which passes over a near-white background. A chart drawn at its smaller screen size in
    // the corner would leave this strip empty.
    for (int y = 0; y < saved.height(); y += 2)
        for (int x = 900; x < saved.width(); ++x)
            drawnAtTheRight += qGray(saved.pixel(x, y)) < 240;
    EXPECT_GT(drawnAtTheRight, 0);
}

// Goes through three states of the module folder in one process: empty, holding a false module,
// and correct. The last step shows that earlier failures do not stop a later load.
TEST_F(DashboardFormTest, WithoutTheChartsModuleTheDashboardSaysWhyItCannotOpen)
{
    const QTemporaryDir noModules;
    TLateModule::SetFolder(noModules.path());
    try {
        TfrmQuorvelWidget form(nullptr, &m_app->Client());
        // Reached only if the constructor did not throw; it records the failure and leaves the
        // test.
        FAIL() << "the dashboard opened without its charts";
    } catch (const Exception& e) {
        // Only the start is compared, because the loader's reason follows it and differs between
        // platforms. FileName already points into the empty folder set above.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The dashboard's charts cannot be loaded from %1: ")
                                               .arg(TLateModule::FileName(QStringLiteral("charts")))))
            << e.Message().toStdString();
    }
    // A file that is not a module is refused too, with the loader's reason.
    QFile fake(TLateModule::FileName(QStringLiteral("charts")));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a module");
    // Closed before the next attempt, so that the loader finds the text on disk.
    fake.close();
    EXPECT_THROW(TfrmQuorvelWidget(nullptr, &m_app->Client()), Exception);
    // Once the module is there, the dashboard opens.
    TLateModule::SetFolder(QStringLiteral(QUORVEL_MODULE_DIR));
    TfrmQuorvelWidget form(nullptr, &m_app->Client());
    EXPECT_NE(QtChart(form.Chart(QStringLiteral("ratePerDay"))), nullptr);
}

// A first form changes and stores the layout, then the file and a second form are checked against
// it.
TEST_F(DashboardFormTest, CustomizedLayoutIsKeptInTheIniFileOfTheCurrentFolder)
{
    {
        // The inner block ends this form before the file is read, so the checks below see what was
        // really stored.
        TfrmQuorvelWidget form(nullptr, &m_app->Client());
        form.acCustomize->setChecked(true);
        QListWidget* list = form.Layout->CustomizeList();
        // isVisibleTo asks whether the list would be visible if the form were, so the form need
        // not be shown.
        EXPECT_TRUE(list->isVisibleTo(&form));
        ASSERT_EQ(list->count(), 10);
        // Hide the first chart and move the last to the top.
        list->item(0)->setCheckState(Qt::Unchecked);
        // Moves row 9 in front of row 0. The hidden ratePerDay chart slides to second place, so
        // order and visibility are tested independently of each other.
        list->model()->moveRow(QModelIndex(), 9, QModelIndex(), 0);
        EXPECT_EQ(form.Layout->Order().first(), QStringLiteral("utilByCategoryType"));
        EXPECT_FALSE(form.Chart(QStringLiteral("ratePerDay"))->View->Widget()->isVisibleTo(&form));
        form.acCustomize->setChecked(false);
        EXPECT_FALSE(list->isVisibleTo(&form));
    }
    const TMemIniFile ini(m_dir.filePath(QStringLiteral("QuorvelWidget.ini")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Layout"), QStringLiteral("Hidden"), QString()),
              QStringLiteral("ratePerDay"));

    // No load is asked for here: constructing the form is enough to bring back the stored layout.
    TfrmQuorvelWidget again(nullptr, &m_app->Client());
    EXPECT_EQ(again.Layout->Order().first(), QStringLiteral("utilByCategoryType"));
    EXPECT_EQ(again.Layout->Hidden(), QStringList{QStringLiteral("ratePerDay")});
    EXPECT_FALSE(again.Chart(QStringLiteral("ratePerDay"))->View->Widget()->isVisibleTo(&again));
}

// Needs neither database nor form. The order text has a space, an unknown name and an empty entry:
// c and a are taken from it, and b, which it does not mention, follows at the end.
TEST(DashboardLayout, IniNamesItDoesNotKnowArePassedOverAndNewItemsJoinAtTheEnd)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("QuorvelWidget.ini"));
    TMemIniFile ini(file);
    ini.WriteString(QStringLiteral("Layout"), QStringLiteral("Order"), QStringLiteral("c, gone,,a"));
    ini.WriteString(QStringLiteral("Layout"), QStringLiteral("Hidden"), QStringLiteral("gone,a"));
    // The ini object works in memory, and the layout reads the file by name, so it has to be
    // written out first.
    ini.UpdateFile();
    TDashboardLayout layout;
    for (const char* name : {"a", "b", "c"}) {
        auto* item = new QWidget();
        // The object name is what the ini entries are matched against.
        item->setObjectName(QString::fromLatin1(name));
        layout.AddItem(item);
    }
    layout.LoadFromIniFile(file);
    EXPECT_EQ(layout.Order(), (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(layout.Hidden(), QStringList{QStringLiteral("a")});
    // No file: the layout stays as it is.
    layout.LoadFromIniFile(dir.filePath(QStringLiteral("missing.ini")));
    EXPECT_EQ(layout.Order(), (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
}

// The schema's own vehicles are kept here, because of how the test's name begins.
TEST_F(DashboardFormTest, DemonstrationFleetGivesEveryChartSomethingToShow)
{
    m_app->Server().SeedDemoFleet();
    // A second run adds nothing.
    m_app->Server().SeedDemoFleet();
    TfrmQuorvelWidget form(nullptr, &m_app->Client());
    form.resize(1400, 1800);
    form.RefreshCharts();
    form.ShowValues(true);
    // Two vehicles of the schema and nine of the seed, one of them off fleet.
    auto* fleet = qobject_cast<QPieSeries*>(QtChart(form.Chart(QStringLiteral("fleetSizeByGroup")))->series().value(0));
    ASSERT_TRUE(fleet);
    // 2 + 9 - 1 = 10. A second seeding that added its rows again would raise the sum.
    EXPECT_EQ(fleet->sum(), 10.0);
    // Adds up bar values or pie slices, whichever the chart has. A total of zero means that the
    // demonstration data leaves that chart blank.
    for (TWidgetChart& chart : form.Charts()) {
        double total = 0;
        for (QAbstractSeries* series : QtChart(&chart)->series()) {
            if (auto* bars = qobject_cast<QBarSeries*>(series))
                for (QBarSet* set : bars->barSets())
                    total += set->sum();
            else if (auto* pie = qobject_cast<QPieSeries*>(series))
                total += pie->sum();
        }
        EXPECT_GT(total, 0.0) << chart.Name.toStdString();
    }
    // The picture is written beside the test executable.
    form.show();
    EXPECT_TRUE(
        form.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("dashboard.png"))));
}

// The front screen's way in: the user's settings folder is the current folder while the
// dashboard shows, coloured from the setting, with its values shown.
TEST_F(DashboardFormTest, DemonstrationOpenedFromTheFrontScreenUsesTheSettingsFolder)
{
    // Starts from empty singletons, so that nothing configured by an earlier test is found by this
    // one.
    FreeSingletonManager();
    RegisterQuorvelClientErrorControllerUnit();
    QDir(m_dir.path()).mkdir(QStringLiteral("company"));
    QDir(m_dir.path()).mkdir(QStringLiteral("user"));
    // Resolved after the folder is made, because canonicalPath is empty for a missing one. The
    // current folder may be reported with links resolved, and the comparison at the end needs the
    // same form.
    const QString user = QDir(m_dir.filePath(QStringLiteral("user"))).canonicalPath();
    // The company settings name the user's folder, and the command line below names the company
    // folder; the dashboard reaches the user's folder through both.
    TIniFile(m_dir.filePath(QStringLiteral("company/quorvel.ini")))
        .WriteString(QStringLiteral("General"), QStringLiteral("OverrideUserIniFilePath"), user);
    TCommandLine::SetArguments({QStringLiteral("quorvel"), QStringLiteral("ishosted:1"),
                                QStringLiteral("CompanyDataDirectory:") + m_dir.filePath(QStringLiteral("company"))});
    RegisterQuorvelAppClientConfigManagerClass();
    // Runs even if a later step throws, so that the global configuration and arguments do not leak
    // into other tests. The presenter scope is declared later and is therefore lifted first.
    const auto cleanUp = qScopeGuard([] {
        FreeQuorvelConfigManager();
        TQuorvelConfigManager::UnregisterConfigManagerClass();
        TQuorvelDBConfigRepositoryServiceHelper::ReleaseInstance();
        TCommandLine::Reset();
        FreeSingletonManager();
    });
    m_app->Server().SeedDemoFleet();
    const TColor base = 0x00E0A020;
    QuorvelAppClientConfigManager()->DashboardConfigGroup()->SetDashboardBaseColour(base);

    TScriptedDialogPresenter presenter;
    QString folderWhileShown;
    // Takes the place of the modal loop: it runs while ShowQuorvelWidget is waiting, and its
    // return value is the modal result. The locals it captures by reference outlive that call.
    presenter.OnForm = [&](TForm& AForm) {
        folderWhileShown = QDir::currentPath();
        // Holds because the dashboard is the only form shown in this call, as the list of forms
        // checked below confirms.
        auto& form = static_cast<TfrmQuorvelWidget&>(AForm);
        auto* bars =
            qobject_cast<QBarSeries*>(QtChart(form.Chart(QStringLiteral("vehicleStatusBySite")))->series().value(0));
        // The check on bars makes a missing series a failed expectation instead of a crash, since
        // EXPECT_TRUE carries on.
        EXPECT_TRUE(bars && bars->barSets().value(0)->color() == TColorToQColor(base));
        EXPECT_TRUE(bars && bars->isLabelsVisible());
        // Checked before the resize and show below, which could change the window state.
        EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
        form.resize(1400, 1800);
        form.show();
        form.grab().save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("dashboard-front-screen.png")));
        // Closing the form is what writes the layout, so it must happen while the user's folder is
        // still the current one.
        form.close();
        return mrCancel;
    };
    TDialogPresenterScope scope(presenter);
    // This is the temporary folder from SetUp and not the user's folder inside it, so the later
    // checks can tell the two apart.
    const QString before = QDir::currentPath();
    ShowQuorvelWidget(nullptr, &m_app->Client());
    EXPECT_EQ(presenter.Forms, QStringList{QStringLiteral("frmQuorvelWidget")});
    EXPECT_EQ(folderWhileShown, user);
    EXPECT_EQ(QDir::currentPath(), before);
    // Closing stored the layout there.
    EXPECT_TRUE(QFile::exists(QDir(user).filePath(QStringLiteral("QuorvelWidget.ini"))));
}
