/*
 * Drives the client-side invoice and schedule classes through an in-process server on a SQLite
 * test database. Each test prepares rows with Sql, calls a manager or helper as a client would,
 * and then checks the returned value or reads the stored rows back. The fixture gives each test a
 * new database, client and set of singletons, so numbers drawn or states changed in one test do
 * not reach the next.
 */
#include "InProcessAppClient.h"
#include "TestDatabases.h"
#include "TestSecurityManager.h"

#include "AppServer/ServerDatabase.h"
#include "Common/qmClasses.h"
#include "Common/qmSecurityManager.h"
#include "Source/billing/uInvoiceLog.h"
#include "Source/billing/uInvoiceManager.h"
#include "Source/billing/uInvoiceServiceHelper.h"
#include "Source/billing/uScheduleComponentsManager.h"
#include "Source/billing/uScheduleConfiguration.h"
#include "Source/billing/uScheduleServiceHelper.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A logged-on client of an in-process server on the demonstration rows.
class InvoiceClientTest : public testing::Test
{
protected:
    // Singletons are freed first so that no manager from an earlier test is reused. The database
    // comes before the client, which needs its URL.
    void SetUp() override
    {
        FreeSingletonManager();
        TTestSecurityManager::Install();
        m_db = std::make_unique<TTestDatabase>(TSqlBackend::SQLite);
        QV_REQUIRE_DATABASE(*m_db);
        m_app = std::make_unique<TInProcessAppClient>(m_db->UrlText());
    }
    // The client and its server go first, while m_db is still alive; the database is destroyed
    // with the fixture afterwards.
    void TearDown() override
    {
        m_app.reset();
        FreeSecurityManager();
        FreeSingletonManager();
    }
    // Gives the first column of the first row. When there is no row, value() yields an empty
    // default and the result is an empty string.
    QString Sql(const QString& ASql) { return RunOnServer(m_app->Server(), ASql).Rows.value(0).value(0).toString(); }

    std::unique_ptr<TTestDatabase> m_db;
    std::unique_ptr<TInProcessAppClient> m_app;
};

TEST_F(InvoiceClientTest, ScheduleStatementsMoveOnlyTheConfigurationsSchedules)
{
    // S1 is inactive, S2 closed, and S3 belongs to another configuration. S1 goes from 5 to 2 on
    // activation, back to 5 on deactivation and to 1 after the configuration is modified, while S2
    // keeps 6 through the first two calls. S3 moves only when it is reset by its ID.
    Sql(QStringLiteral(
        "INSERT INTO schedule (SCHEDULE_ID, SCHEDULE_STATE, SCHEDULE_CONFIGURATION_ID, ADDITIONAL_INFORMATION) VALUES "
        "('S1', 5, 'CFG', 'Scheduled set to Active = false'), ('S2', 6, 'CFG', ''), ('S3', 5, 'OTHER', 'x')"));
    TScheduleComponentsManager::ActivateSchedules(QStringLiteral("CFG"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT SCHEDULE_STATE FROM schedule WHERE SCHEDULE_ID = 'S1'")), QStringLiteral("2"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT SCHEDULE_STATE FROM schedule WHERE SCHEDULE_ID = 'S2'")), QStringLiteral("6"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT SCHEDULE_STATE FROM schedule WHERE SCHEDULE_ID = 'S3'")), QStringLiteral("5"));
    TScheduleComponentsManager::DeactivateSchedules(QStringLiteral("CFG"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT SCHEDULE_STATE FROM schedule WHERE SCHEDULE_ID = 'S1'")), QStringLiteral("5"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT SCHEDULE_STATE FROM schedule WHERE SCHEDULE_ID = 'S2'")), QStringLiteral("6"))
        << "closed stays";
    TScheduleComponentsManager::UpdateSchedulesDueToModifiedScheduleConfiguration(QStringLiteral("CFG"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT SCHEDULE_STATE FROM schedule WHERE SCHEDULE_ID = 'S1'")), QStringLiteral("1"));

    TScheduleServiceHelper helper;
    EXPECT_TRUE(helper.ResetSchedule(TScheduleServiceHelper::QuotedIDList({QStringLiteral("S3")})));
    EXPECT_EQ(Sql(QStringLiteral("SELECT SCHEDULE_STATE FROM schedule WHERE SCHEDULE_ID = 'S3'")), QStringLiteral("2"));
    EXPECT_FALSE(helper.ResetSchedule(TScheduleServiceHelper::QuotedIDList({QStringLiteral("S9")})));
}

TEST_F(InvoiceClientTest, CancelNumbersAndSitePrefixesThroughTheServer)
{
    // The quote in the ID, doubled here for SQL, has to survive the trip through the server. This
    // invoice has no number, and cancelling removes its row; a numbered one is refused.
    Sql(
        QStringLiteral("INSERT INTO \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"Invs Posted\") VALUES "
                       "('#Q''1', '', 10, 0)"));
    TInvoiceServiceHelper helper;
    EXPECT_TRUE(helper.CancelInvoice(QStringLiteral("#Q'1")));
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM \"Invoice Header\" WHERE INVOICE_ID = '#Q''1'")),
              QStringLiteral("0"));
    EXPECT_FALSE(helper.CancelInvoice(QStringLiteral("#DEMO-INV1"))) << "numbered";

    EXPECT_TRUE(TInvoiceManager::InvoiceNumberUsed(QStringLiteral("1001")));
    // Read as SQL this text would match every invoice; it has to be compared as one plain value,
    // which no invoice carries.
    EXPECT_FALSE(TInvoiceManager::InvoiceNumberUsed(QStringLiteral("1001' OR '1'='1")));

    Sql(QStringLiteral("UPDATE \"Site Details\" SET \"SiteRAPrefix\" = 'R' WHERE \"Site ID\" = 'HQ'"));
    TInvoiceManager* manager = InvoiceManager();
    // R123 already starts with the prefix of HQ and is kept. X123 does not, so its X gives way to
    // the site ID: HQ123 or NTH123.
    EXPECT_EQ(manager->ApplySitePrefix(QStringLiteral("R123"), QStringLiteral("HQ")), QStringLiteral("R123"));
    EXPECT_EQ(manager->ApplySitePrefix(QStringLiteral("X123"), QStringLiteral("HQ")), QStringLiteral("HQ123"));
    EXPECT_EQ(manager->ApplySitePrefix(QStringLiteral("X123"), QStringLiteral("NTH")), QStringLiteral("NTH123"));

    // Drawing a number uses it up, so the next draw from the same series is one higher. The
    // comparison relies on both being plain digits.
    const QString first = manager->GetNextRANumber(QStringLiteral("HQ"));
    EXPECT_EQ(manager->GetNextInvoiceNumber(nullptr, QStringLiteral("HQ"), true, false).toLongLong(),
              first.toLongLong() + 1)
        << "force RA draws from the rental agreement series";
}

TEST_F(InvoiceClientTest, TheLogOfAnInvoice)
{
    std::unique_ptr<TInvoiceLog> log = TInvoiceLogManager::GetInstance()->NewInvoiceLog();
    log->LoadAllForInvoice(QStringLiteral("#DEMO-INV1"));
    ASSERT_EQ(log->GetDataset()->RecordCount(), 1);
    EXPECT_EQ(TInvoiceLog::LogTypeName(log->GetFieldAsInteger(QStringLiteral("LOG_TYPE"))), QStringLiteral("Print"));
    // Loading again replaces the row of the first invoice instead of adding to it.
    log->LoadAllForInvoice(QStringLiteral("#DEMO-INV2"));
    EXPECT_EQ(log->GetDataset()->RecordCount(), 0);
}

TEST_F(InvoiceClientTest, ASchedulesConfigurationAndTheDaySheetSchedule)
{
    Sql(QStringLiteral(
        "INSERT INTO schedule_configuration (SCHEDULE_CONFIGURATION_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE, "
        "SCHEDULE_TYPE, "
        "FREQUENCY, \"INTERVAL\", DURATION) VALUES ('CFG1', 'B1', 'BOOKING', 'BILLING', 'WEEKLY', 2, -1)"));
    // As TDateTime day numbers, 72686 is 1 January 2099, the date asked for below, and 73051 is 1
    // January 2100. D1 has no configuration.
    Sql(QStringLiteral(
        "INSERT INTO schedule (SCHEDULE_ID, SCHEDULE_STATE, RELATED_ITEM_ID, RELATED_ITEM_TYPE, SCHEDULE_TYPE, "
        "SCHEDULE_CONFIGURATION_ID, END_DATE) VALUES ('S1', 0, 'B1', 'BOOKING', 'BILLING', 'CFG1', 73051), "
        "('D1', 0, '', 'DAY_SHEET', 'BILLING', NULL, 72686)"));
    std::unique_ptr<TSchedule> schedule(TScheduleComponentsManager::NewSchedule());
    schedule->LoadScheduleByRelatedItemID(QStringLiteral("B1"), QStringLiteral("BOOKING"), QStringLiteral("BILLING"));
    EXPECT_EQ(schedule->GetPkey(), QStringLiteral("S1"));
    EXPECT_EQ(schedule->GetScheduleConfiguration()->GetFrequency(), sfWeekly);
    EXPECT_EQ(schedule->GetScheduleConfiguration()->GetInterval(), 2);
    // A refused 0 must leave the earlier interval of 2 in place, which the check after the catch
    // confirms.
    try {
        schedule->GetScheduleConfiguration()->SetInterval(0);
        ADD_FAILURE() << "no exception";
    } catch (const EScheduleComponentsManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid Interval"));
    }
    EXPECT_EQ(schedule->GetScheduleConfiguration()->GetInterval(), 2);

    std::unique_ptr<TSchedule> daySheets(TScheduleComponentsManager::NewSchedule());
    daySheets->LoadScheduledDaySheets(EncodeDate(2099, 1, 1));
    EXPECT_EQ(daySheets->GetPkey(), QStringLiteral("D1"));
    daySheets->ResetSearchDueBookingsQuery();
    daySheets->ResetSearchBookingsLastBilledUpToQuery();
}

} // namespace
