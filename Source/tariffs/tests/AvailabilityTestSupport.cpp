/*
 * Gives the availability tests a settable clock and direct access to the server's tables. SetUp
 * replaces the rules manager's clock with one that reads m_now, and TearDown puts the former one
 * back. StoreRule builds on Sql to insert rule rows with keys of their own.
 */
#include "AvailabilityTestSupport.h"
#include "TestDatabases.h"

#include "Source/tariffs/uGroupAvailabilityRuleKinds.h"

#include "AppServer/AppServer.h"

const QString AvailabilityServerTest::MinDuration = QStringLiteral("5d1f0a52-6b1e-4c31-9f4e-000000000001");
const QString AvailabilityServerTest::MinNotice = QStringLiteral("5d1f0a52-6b1e-4c31-9f4e-000000000002");

void AvailabilityServerTest::SetUp()
{
    GraceDayServerTest::SetUp();
    m_savedClock = TRulesManager::Clock();
    m_now = EncodeDateTime(2024, 6, 10, 10, 0, 0, 0);
    // Reads m_now on each call, so SetNow takes effect at once. It captures this fixture, hence
    // the restore in TearDown.
    TRulesManager::Clock() = [this] { return m_now; };
}

void AvailabilityServerTest::TearDown()
{
    TRulesManager::Clock() = m_savedClock;
    GraceDayServerTest::TearDown();
}

TResultSet AvailabilityServerTest::Sql(const QString& ASql, const QVariantList& AValues)
{
    return RunOnServer(m_app->Server(), ASql, AValues);
}

void AvailabilityServerTest::StoreRule(const QString& AGroup, const QString& AStart, const QString& AEnd,
                                       const QString& AStatus, const QString& ARuleId, const QVariant& AValue,
                                       const QString& APeriod)
{
    // The counter is raised first, so the first key ends in 000000000001.
    const QString key = QStringLiteral("44444444-0000-0000-0000-%1").arg(++m_rules, 12, 10, QLatin1Char('0'));
    // NULLs go in as literals: a bound value without a type is refused by some drivers.
    QVariantList values{key, AGroup, AStart, AEnd, APeriod.isEmpty() ? AStart : APeriod};
    QString rule = QStringLiteral("NULL"), value = QStringLiteral("NULL");
    if (!ARuleId.isEmpty()) {
        rule = QStringLiteral("?");
        values << ARuleId;
    }
    if (AValue.isValid() && !AValue.isNull()) {
        value = QStringLiteral("?");
        values << AValue;
    }
    // The status is appended last because its placeholder follows the optional rule id and value.
    values << AStatus;
    Sql(QStringLiteral(
            "INSERT INTO GROUP_AVAILABILITY (GROUP_AVAILABILITY_ID, GROUP_ID, START_DATE, END_DATE, PERIOD_NAME, "
            "RULE_ID, RULE_VALUE, RULE_STATUS_ID) VALUES (?, ?, ?, ?, ?, %1, %2, ?)")
            .arg(rule, value),
        values);
}
