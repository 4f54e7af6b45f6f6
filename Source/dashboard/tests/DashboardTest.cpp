#include "InProcessAppClient.h"

#include "Source/dashboard/UdmQuorvelWidget.h"
#include "Source/dashboard/UfrmQuorvelWidget.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QPieSeries>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A server over a SQLite file with the fleet statistics and on-hire booking vehicles the
// dashboard reads; the test writes those tables straight into the file.
class DashboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_dir.filePath(QStringLiteral("server.db"));
        m_app = std::make_unique<TInProcessAppClient>(QStringLiteral("sqlite:") + m_path);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dashboard-fixture"));
        db.setDatabaseName(m_path);
        ASSERT_TRUE(db.open());
        // The dashboard's queries still read the shapes below, not the vehicle tables of the
        // schema: the fixture puts these shapes in their place.
        const char* statements[] = {
            R"(DROP TABLE IF EXISTS "Vehicle Stats")",
            R"(CREATE TABLE "Vehicle Stats" (VEHICLE_PKEY VARCHAR(38) PRIMARY KEY, "Status" VARCHAR(20),
                 "Current Site" VARCHAR(20), "Group" VARCHAR(20)))",
            R"(CREATE TABLE BOOKING_VEHICLE (BOOKING_PKEY VARCHAR(38), VEHICLE_PKEY VARCHAR(38), "Status" VARCHAR(20),
                 "Group" VARCHAR(20), "PUSite" VARCHAR(20), CHECK_OUT DOUBLE PRECISION, CHECK_IN DOUBLE PRECISION, VOR INTEGER))",
            R"(CREATE TABLE CHARGE_LINES (BOOKING_PKEY VARCHAR(38), ITEM_REF VARCHAR(20), "Net" DOUBLE PRECISION))",
            // Northam: two A cars, one on hire; Southby: one C car, off fleet only; D has none in the fleet.
            R"(INSERT INTO "Vehicle Stats" VALUES ('v1', 'ON HIRE', 'NORTHAM', 'A'), ('v2', 'AVAILABLE', 'NORTHAM', 'A'),
                 ('v3', 'OFF_FLEET', 'SOUTHBY', 'C'), ('v4', 'OFF_FLEET', 'NORTHAM', 'D'), ('v5', 'READY', 'EASTON', 'C'))",
            // Out and in on the same day: one hire day.
            R"(INSERT INTO BOOKING_VEHICLE VALUES ('b1', 'v1', 'ON HIRE', 'A', 'NORTHAM', 46000.25, 46000.4, 0))",
            R"(INSERT INTO CHARGE_LINES VALUES ('b1', 'RENT', 40), ('b1', 'CDW', 10), ('b1', 'FUEL', 99))",
        };
        for (const char* sql : statements) {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << q.lastError().text().toStdString();
        }
    }
    void TearDown() override
    {
        QSqlDatabase::removeDatabase(QStringLiteral("dashboard-fixture"));
        m_app.reset();
    }
    static QStringList Rows(TMWClientQuery* AQuery, const QStringList& AFields)
    {
        QStringList rows;
        AQuery->Close();
        AQuery->Open();
        for (AQuery->First(); !AQuery->Eof(); AQuery->Next()) {
            QStringList values;
            for (const QString& f : AFields)
                values.append(AQuery->FieldByName(f)->AsString());
            rows.append(values.join(u'|'));
        }
        return rows;
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<TInProcessAppClient> m_app;
};

} // namespace

TEST_F(DashboardTest, FleetFiguresLeaveOutWhatIsOffFleet)
{
    TdmQuorvelWidget dm(nullptr, &m_app->Client());
    EXPECT_EQ(Rows(dm.qFleetSize, {QStringLiteral("Current Site"), QStringLiteral("COUNT")}),
              (QStringList{QStringLiteral("EASTON|1"), QStringLiteral("NORTHAM|2")}));
    EXPECT_EQ(Rows(dm.qFleetSizeByGroup, {QStringLiteral("Group"), QStringLiteral("COUNT")}),
              (QStringList{QStringLiteral("A|2"), QStringLiteral("C|1")}));
    EXPECT_EQ(Rows(dm.qUtilSite, {QStringLiteral("Current Site"), QStringLiteral("ON_HIRE")}),
              (QStringList{QStringLiteral("EASTON|0"), QStringLiteral("NORTHAM|50")}));
    EXPECT_EQ(Rows(dm.qUtilGroup, {QStringLiteral("Group"), QStringLiteral("PERCENTAGE")}),
              (QStringList{QStringLiteral("A|50"), QStringLiteral("C|0")}));
    EXPECT_EQ(Rows(dm.qVehicleStatusBySite, {QStringLiteral("Current Site"), QStringLiteral("AVAILABLE"), QStringLiteral("READY"),
                                             QStringLiteral("ON_HIRE"), QStringLiteral("VOR")}),
              (QStringList{QStringLiteral("EASTON|0|1|0|0"), QStringLiteral("NORTHAM|1|0|1|0")}));
    // 50 of rent and cover over one day; group A has 1 of 2 on hire.
    EXPECT_EQ(Rows(dm.qRatePerDay, {QStringLiteral("Group"), QStringLiteral("RENTAL_REV_PER_DAY"), QStringLiteral("FLEET_REV_PER_DAY")}),
              QStringList{QStringLiteral("A|50|25")});
    EXPECT_EQ(Rows(dm.qRatePerDayBySite, {QStringLiteral("PUSite"), QStringLiteral("RENTAL_REV_PER_DAY")}),
              QStringList{QStringLiteral("NORTHAM|50")});
}

TEST_F(DashboardTest, ChartsReadTheirQueriesAndKeepTheirDataWhenOneFails)
{
    TfrmQuorvelWidget form(nullptr, &m_app->Client());
    form.RefreshCharts();
    // The diary list and the categories have no tables here: those queries fail, the rest read.
    QChart* fleet = form.Chart(QStringLiteral("fleetSizeByGroup"))->View->chart();
    ASSERT_EQ(fleet->series().size(), 1);
    auto* pie = qobject_cast<QPieSeries*>(fleet->series()[0]);
    ASSERT_TRUE(pie);
    EXPECT_EQ(pie->count(), 2);
    EXPECT_EQ(pie->sum(), 3.0);
    EXPECT_TRUE(form.Chart(QStringLiteral("dailyDiarySummary"))->View->chart()->series().isEmpty());

    // A query that fails later keeps what its chart showed.
    form.DataModule()->qFleetSizeByGroup->SetSQL(QStringLiteral("select * from no_such_table"));
    form.RefreshCharts();
    pie = qobject_cast<QPieSeries*>(fleet->series().value(0));
    ASSERT_TRUE(pie);
    EXPECT_EQ(pie->sum(), 3.0);
}

TEST_F(DashboardTest, SeriesColoursStepDownFromTheBaseAndValuesFollowTheButton)
{
    TfrmQuorvelWidget form(nullptr, &m_app->Client());
    form.RefreshCharts();
    const TColor base = 0x00C08040;
    form.ColourSeries(base);
    auto* bars = qobject_cast<QBarSeries*>(form.Chart(QStringLiteral("vehicleStatusBySite"))->View->chart()->series().value(0));
    ASSERT_TRUE(bars);
    ASSERT_EQ(bars->barSets().size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(QColorToTColor(bars->barSets()[i]->color()), base - 100 * i) << i;
    EXPECT_EQ(bars->barSets()[4]->label(), QStringLiteral("VOR"));

    form.tbShowValues->setChecked(true);
    EXPECT_TRUE(bars->isLabelsVisible());
    form.tbShowValues->setChecked(false);
    EXPECT_FALSE(bars->isLabelsVisible());

    const QString file = m_dir.filePath(QStringLiteral("chart"));
    ASSERT_TRUE(form.ExportAsJpeg(*form.Chart(QStringLiteral("vehicleStatusBySite")), file));
    const QImage saved(file + QStringLiteral(".jpg"));
    EXPECT_EQ(saved.size(), QSize(1000, 500));
}
