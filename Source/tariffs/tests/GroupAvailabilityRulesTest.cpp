/*
 * Checks group availability rules from their stored text form to the status a group receives for a
 * hire. The evaluation cases store rows, build a fresh rules object, evaluate the groups and
 * compare the whole result with an expected map. The rule kinds are tested directly, without
 * stored rows, and the notice test replaces the static clock and opening-hours hooks, which it has
 * to put back. The backend tests run once per SQL backend and cover loading, the period filter,
 * saving and a stored date that cannot be parsed.
 */
#include "AvailabilityTestSupport.h"

#include "Common/qmClasses.h"
#include "Source/tariffs/uGroupAvailabilityRuleKinds.h"
#include "Source/tariffs/uGroupAvailabilityRules.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Exceptions.h"

#include <QScopeGuard>

#include <map>

namespace {

using TStatuses = std::map<QString, QString>;

// Walks the result table from its first row and keys each status by group id, which moves the
// table's cursor. The map drops the row order, and two rows for one group would collapse into the
// later one, but a missing or extra group still makes a comparison fail.
TStatuses ResultsOf(TGroupAvailabilityRules& ARules)
{
    TStatuses statuses;
    TkbmMemTable* results = ARules.Results();
    for (results->First(); !results->Eof(); results->Next())
        statuses[results->FieldByName(QStringLiteral("GROUP_ID"))->AsString()] =
            results->FieldByName(QStringLiteral("GROUP_RULE_STATUS_NAME"))->AsString();
    return statuses;
}

// The hour defaults to 9, so two dates given without a time differ by whole days: At(2024, 6, 10)
// to At(2024, 6, 13) is exactly 3.0. The duration cases rely on this to sit right on a limit.
TDateTime At(int AYear, int AMonth, int ADay, int AHour = 9, int AMinute = 0)
{
    return EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, 0, 0);
}

// Period bounds are kept as text, day before month, with the time after a bar. The end is 23:59,
// so the last day belongs to the period.
const QString Summer = QStringLiteral("1/6/2024|00:00:00");
const QString SummerEnd = QStringLiteral("31/8/2024|23:59:00");

} // namespace

// Each case starts from an empty rule table; the rows are stored on the server and the
// groups evaluated through a fresh rules object.
TEST_F(AvailabilityServerTest, EvaluationGivesOneStatusPerGroup)
{
    const QString dflt = QStringLiteral("DEFAULT");
    struct TRuleRow
    {
        QString Group, Start, End, Status, Rule;
        // An invalid QVariant stands for a rule stored without a value; the "empty rule value"
        // case depends on it.
        QVariant Value;
    };
    struct TCase
    {
        const char* Name;
        QList<TRuleRow> Rows;
        // An empty list asks for every vehicle group, as the first case shows: it passes none and
        // expects A, C, LWB and X.
        QStringList Groups;
        TDateTime Pickup, Return;
        TStatuses Expected;
    };
    // The rule stored under this id has type 3, a kind for which the rules manager returns null.
    const QString unknownKind = QStringLiteral("5d1f0a52-6b1e-4c31-9f4e-0000000000ff");
    // Added once before the loop. The loop clears only GROUP_AVAILABILITY, so this rule is still
    // there when the last case refers to it.
    Sql(QStringLiteral(
            "INSERT INTO GROUP_RULES (GROUP_RULES_ID, GROUP_RULES_NAME, GROUP_RULES_DESCRIPTION, GROUP_RULE_TYPE_ID) "
            "VALUES (?, 'Unknown', 'No rule object', 3)"),
        {unknownKind});
    // Hire lengths are chosen so that only the right row gives the expected status. In the July
    // case 10 to 13 July is 3 days: the default minimum of 1 would pass it, so NO shows that the
    // summer minimum of 7 was used instead. In the new-year cases each hire is 2 days, which fails
    // the yearly minimum of 5 and passes the default of 1, so the status tells which period
    // applied. Keep that gap when changing a number, or a case passes whichever period is picked.
    const QList<TCase> cases = {
        {"no rows: every vehicle group is NO",
         {},
         {},
         At(2024, 6, 10),
         At(2024, 6, 12),
         {{"A", "NO"}, {"C", "NO"}, {"LWB", "NO"}, {"X", "NO"}}},
        {"a DEFAULT minimum duration of 3 passes a 3-day hire",
         {{dflt, dflt, dflt, "YES", MinDuration, 3}},
         {"B"},
         At(2024, 6, 10),
         At(2024, 6, 13),
         {{"B", "YES"}}},
        {"a DEFAULT minimum duration of 3 fails a 2-day hire",
         {{dflt, dflt, dflt, "YES", MinDuration, 3}},
         {"B"},
         At(2024, 6, 10),
         At(2024, 6, 12),
         {{"B", "NO"}}},
        {"a DEFAULT-period NO for A wins over its YES rows",
         {{"A", dflt, dflt, "NO", "", 0},
          {"A", dflt, dflt, "YES", MinDuration, 1},
          {dflt, dflt, dflt, "YES", MinDuration, 1}},
         {"A", "C"},
         At(2024, 6, 10),
         At(2024, 6, 15),
         {{"A", "NO"}, {"C", "YES"}}},
        {"a summer period replaces the default one in July",
         {{"B", Summer, SummerEnd, "YES", MinDuration, 7}, {"B", dflt, dflt, "YES", MinDuration, 1}},
         {"B"},
         At(2024, 7, 10),
         At(2024, 7, 13),
         {{"B", "NO"}}},
        {"the default period holds in May",
         {{"B", Summer, SummerEnd, "YES", MinDuration, 7}, {"B", dflt, dflt, "YES", MinDuration, 1}},
         {"B"},
         At(2024, 5, 10),
         At(2024, 5, 13),
         {{"B", "YES"}}},
        {"a yearly period over the new year holds on 31 December",
         {{dflt, "24/12/??|00:00:00", "2/1/??|23:59:00", "YES", MinDuration, 5},
          {dflt, dflt, dflt, "YES", MinDuration, 1}},
         {"A"},
         At(2025, 12, 31),
         At(2026, 1, 2),
         {{"A", "NO"}}},
        {"a yearly period over the new year holds on 1 January",
         {{dflt, "24/12/??|00:00:00", "2/1/??|23:59:00", "YES", MinDuration, 5},
          {dflt, dflt, dflt, "YES", MinDuration, 1}},
         {"A"},
         At(2027, 1, 1),
         At(2027, 1, 3),
         {{"A", "NO"}}},
        {"a yearly period over the new year does not hold on 10 January",
         {{dflt, "24/12/??|00:00:00", "2/1/??|23:59:00", "YES", MinDuration, 5},
          {dflt, dflt, dflt, "YES", MinDuration, 1}},
         {"A"},
         At(2027, 1, 10),
         At(2027, 1, 12),
         {{"A", "YES"}}},
        {"a hire from May to September does not take a July period inside it",
         {{"C", "1/7/2024|00:00:00", "31/7/2024|23:59:00", "NO", "", 0}, {"C", dflt, dflt, "YES", MinDuration, 1}},
         {"C"},
         At(2024, 5, 1),
         At(2024, 9, 30),
         {{"C", "YES"}}},
        {"an empty rule value passes",
         {{dflt, dflt, dflt, "YES", MinDuration, QVariant()}},
         {"A"},
         At(2024, 6, 10),
         At(2024, 6, 10, 12),
         {{"A", "YES"}}},
        {"a yearly 29 February starts on the 28th in a year without it",
         {{"A", "29/2/??|00:00:00", "5/3/??|23:59:00", "NO", "", 0}, {"A", dflt, dflt, "YES", MinDuration, 1}},
         {"A"},
         At(2025, 2, 28),
         At(2025, 3, 1),
         {{"A", "NO"}}},
        {"a yearly 29 February period does not hold after it",
         {{"A", "29/2/??|00:00:00", "5/3/??|23:59:00", "NO", "", 0}, {"A", dflt, dflt, "YES", MinDuration, 1}},
         {"A"},
         At(2025, 3, 10),
         At(2025, 3, 12),
         {{"A", "YES"}}},
        {"a quote in a group id stays inside its literal",
         {{"O'B", dflt, dflt, "YES", MinDuration, 1}, {"A", dflt, dflt, "NO", "", 0}},
         {"O'B", "A"},
         At(2024, 6, 10),
         At(2024, 6, 12),
         {{"O'B", "YES"}, {"A", "NO"}}},
        {"a rule of an unknown kind is never met, LIMITED still is",
         {{dflt, dflt, dflt, "YES", unknownKind, 1}, {dflt, dflt, dflt, "LIMITED", MinDuration, 1}},
         {"A"},
         At(2024, 6, 10),
         At(2024, 6, 12),
         {{"A", "LIMITED"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Rows from the previous case would otherwise take part in this one, since all cases share
        // one database.
        Sql(QStringLiteral("DELETE FROM GROUP_AVAILABILITY"));
        for (const TRuleRow& r : c.Rows)
            StoreRule(r.Group, r.Start, r.End, r.Status, r.Rule, r.Value);
        // A new object per case keeps rows and results loaded for an earlier case out of this
        // evaluation.
        std::unique_ptr<TGroupAvailabilityRules> rules =
            TGroupAvailabilityRulesManager::GetInstance()->NewGroupAvailabilityRules();
        // An exception is recorded as a failure of this case only, and the loop goes on to the
        // remaining ones.
        try {
            rules->EvaluateGroups(c.Groups, c.Pickup, c.Return);
            EXPECT_EQ(ResultsOf(*rules), c.Expected);
        } catch (const Exception& e) {
            ADD_FAILURE() << "raised " << e.Message().toStdString();
        }
    }
}

// Notice is the sum of open minutes between now and the pick-up, not the plain time difference.
// The clock and the opening hours are injected, so the results do not depend on the day the test
// runs.
TEST(GroupAvailabilityRuleKinds, MinutesOfNoticeCountOpeningHoursUntilPickup)
{
    struct TCase
    {
        const char* Name;
        TDateTime Now, Pickup;
        QString TodaysClose; // empty: the default 23:59
        int Minutes;
    };
    // With the default hours each day is open from 00:00 to 23:59, which is 1439 minutes. From
    // 23:30 to 00:30 the next day therefore gives 29 + 30 = 59, not 60. From 22:00 on the 10th to
    // 10:00 on the 12th gives 119 for the first evening, 1439 for the 11th and 600 for the last
    // morning.
    const QList<TCase> cases = {
        {"three hours ahead today", At(2024, 6, 10, 10), At(2024, 6, 10, 13), {}, 180},
        {"tomorrow 00:30 at 23:30", At(2024, 6, 10, 23, 30), At(2024, 6, 11, 0, 30), {}, 59},
        {"after today's closing", At(2024, 6, 10, 18), At(2024, 6, 10, 19), QStringLiteral("17:00"), 0},
        {"a pick-up today after the close counts up to the close", At(2024, 6, 10, 15), At(2024, 6, 10, 19),
         QStringLiteral("17:00"), 120},
        {"a full day between counts its opening hours", At(2024, 6, 10, 22), At(2024, 6, 12, 10), {}, 119 + 1439 + 600},
        {"a pick-up on an earlier day has no notice", At(2024, 6, 10, 9), At(2024, 6, 9, 10), {}, 0},
    };
    // Both hooks are static and outlive the test, so copies are taken before the first case
    // replaces them.
    const auto savedClock = TRulesManager::Clock();
    const auto savedSource = TRulesManager::OperatingHoursSource();
    // The lambdas installed below hold references to the loop's locals. Left in place after the
    // test they would dangle, so the guard restores the hooks on every way out.
    auto restore = qScopeGuard([&] {
        TRulesManager::Clock() = savedClock;
        TRulesManager::OperatingHoursSource() = savedSource;
    });
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Counts from zero for each case, because each case builds its own rule object.
        int reads = 0;
        TRulesManager::Clock() = [&c] { return c.Now; };
        TRulesManager::OperatingHoursSource() = [&c, &reads](TWeeklyOperatingHours& AHours) {
            ++reads;
            // Every weekday gets the same hours first; the shorter closing time below then changes
            // only the weekday of Now.
            for (int day = 1; day <= 7; ++day) {
                AHours.GetDay(day).OpeningTime = EncodeTime(0, 0, 0, 0);
                AHours.GetDay(day).ClosingTime = EncodeTime(23, 59, 0, 0);
            }
            // Only the first two characters are read, so TodaysClose has to be a whole hour with
            // two digits: "17:00" gives 17.
            if (!c.TodaysClose.isEmpty())
                AHours.GetDay(DayOfTheWeek(c.Now)).ClosingTime = EncodeTime(c.TodaysClose.left(2).toInt(), 0, 0, 0);
        };
        TRuleMinNotice notice;
        EXPECT_EQ(notice.MinutesOfNotice(c.Pickup), c.Minutes);
        // The limit is inclusive: exactly 120 minutes meets a minimum of 120, while 59 does not.
        EXPECT_EQ(notice.IsValid(120, c.Pickup, c.Pickup + 1), c.Minutes >= 120);
        // MinutesOfNotice and IsValid both need the hours, yet the source runs once, so the rule
        // object keeps what it read. A new object in the next case reads them again.
        EXPECT_EQ(reads, 1) << "the hours are read once";
    }
}

TEST(GroupAvailabilityRuleKinds, DurationAndValues)
{
    TRuleMinDuration duration;
    EXPECT_TRUE(duration.IsValid(3, At(2024, 6, 10), At(2024, 6, 13)));
    // One minute is 1/1440 of a day, so this hire is a minute short of 3 days and fails. The
    // length is not rounded up.
    EXPECT_FALSE(duration.IsValid(3, At(2024, 6, 10), At(2024, 6, 13) - 1.0 / 1440));
    // A missing value or an empty string sets no minimum, so even a hire of zero length passes.
    EXPECT_TRUE(duration.IsValid(QVariant(), At(2024, 6, 10), At(2024, 6, 10)));
    EXPECT_TRUE(duration.IsValid(QString(), At(2024, 6, 10), At(2024, 6, 10)));
    // Text that is not a number raises instead of counting as empty or zero.
    EXPECT_THROW(duration.IsValid(QStringLiteral("three"), At(2024, 6, 10), At(2024, 6, 13)), Exception);
}

TEST(GroupAvailabilityRuleKinds, RulesManagerHoldsOneObjectPerKind)
{
    // Earlier tests may have created the managers already; starting without them makes the calls
    // below create new ones.
    FreeSingletonManager();
    // Also runs when an assertion ends the test early, so later tests do not inherit these
    // instances.
    auto freeAgain = qScopeGuard([] { FreeSingletonManager(); });
    TRulesManager* manager = TRulesManager::GetInstance();
    EXPECT_NE(qobject_cast<TRuleMinDuration*>(manager->GetRule(1)), nullptr);
    EXPECT_NE(qobject_cast<TRuleMinNotice*>(manager->GetRule(2)), nullptr);
    EXPECT_EQ(manager->GetRule(1), manager->GetRule(1));
    // 0 and 3 lie just outside the known kinds 1 and 2. The lookup returns null there, so callers
    // have to check the pointer.
    EXPECT_EQ(manager->GetRule(0), nullptr);
    EXPECT_EQ(manager->GetRule(3), nullptr);
    // Constructing a manager directly while the shared instance exists has to raise, which keeps
    // GetInstance the one way to get it.
    try {
        TRulesManager second;
        FAIL() << "a second manager was made";
    } catch (const ERulesManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TRulesManager"));
    }
    // Creates the shared instance first, so that the object constructed below is the second one.
    TGroupAvailabilityRulesManager::GetInstance();
    try {
        TGroupAvailabilityRulesManager second;
        FAIL() << "a second manager was made";
    } catch (const EGroupAvailabilityRulesManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TGroupAvailabilityRulesManager"));
    }
}

TEST(GroupAvailabilityRules, ParsesPeriodDatesWhateverTheRegionalFormat)
{
    EXPECT_EQ(TGroupAvailabilityRules::ParseRuleDate(QStringLiteral("24/12/2024|00:00:00")), EncodeDate(2024, 12, 24));
    // The seconds may be left out, and without any time part the result is midnight. 5/3/2025 is 5
    // March: the day comes first under any locale.
    EXPECT_EQ(TGroupAvailabilityRules::ParseRuleDate(QStringLiteral("2/1/2025|23:59")), At(2025, 1, 2, 23, 59));
    EXPECT_EQ(TGroupAvailabilityRules::ParseRuleDate(QStringLiteral("5/3/2025")), EncodeDate(2025, 3, 5));
    // Yearly dates and DEFAULT are valid in the table but not here, so a caller has to deal with
    // them before parsing. 1/13/2024 is refused rather than reread with the month first.
    for (const char* bad : {"  /  /  |00:00", "31/2/2024|00:00:00", "24/12/??|00:00:00", "DEFAULT", "1/13/2024"})
        EXPECT_THROW(TGroupAvailabilityRules::ParseRuleDate(QString::fromLatin1(bad)), EConvertError) << bad;
}

TEST_P(AvailabilityBackendTest, RulesLoadWithTheirKindAndSaveOnlyTheirOwnColumns)
{
    StoreRule(QStringLiteral("A"), QStringLiteral("DEFAULT"), QStringLiteral("DEFAULT"), QStringLiteral("YES"),
              MinNotice, 120);
    // A NO row carries neither rule nor value, and it still has to appear among the loaded rows
    // beside the one that has a rule.
    StoreRule(QStringLiteral("A"), Summer, SummerEnd, QStringLiteral("NO"), QString(), QVariant());

    std::unique_ptr<TGroupAvailabilityRules> rules =
        TGroupAvailabilityRulesManager::GetInstance()->NewGroupAvailabilityRules();
    rules->RetrieveAllRules();
    ASSERT_EQ(rules->GetDataset()->RecordCount(), 2);
    // Moves the cursor to the YES row; the type check and the edit below act on that row.
    ASSERT_TRUE(rules->Locate(QStringLiteral("RULE_STATUS_ID"), QStringLiteral("YES")));
    EXPECT_EQ(rules->GetFieldAsInteger(QStringLiteral("GROUP_RULE_TYPE_ID")), 2);
    // Each stored column has to name its table and column as origin. The kind column is joined in
    // from elsewhere and is left out of this list.
    for (const char* field : {"GROUP_AVAILABILITY_ID", "GROUP_ID", "START_DATE", "END_DATE", "PERIOD_NAME", "RULE_ID",
                              "RULE_VALUE", "RULE_STATUS_ID"})
        EXPECT_EQ(rules->GetDataset()->FieldByName(QString::fromLatin1(field))->Origin(),
                  QStringLiteral("GROUP_AVAILABILITY.") + QString::fromLatin1(field));

    // A new row and a change go back through the resolver beside the joined kind column.
    rules->Edit();
    rules->SetFieldValue(QStringLiteral("RULE_VALUE"), 240);
    rules->Post();
    rules->Append();
    // Append has already filled in the key: 36 characters in lower case, the length of a GUID with
    // hyphens.
    const QString key = rules->GetGroupAvailabilityID();
    EXPECT_EQ(key.size(), 36);
    EXPECT_EQ(key, key.toLower());
    rules->SetFieldValue(QStringLiteral("GROUP_ID"), QStringLiteral("C"));
    rules->SetStartDate(QStringLiteral("DEFAULT"));
    rules->SetEndDate(QStringLiteral("DEFAULT"));
    rules->SetPeriodName(QStringLiteral("DEFAULT"));
    rules->SetFieldValue(QStringLiteral("RULE_ID"), MinDuration);
    rules->SetFieldValue(QStringLiteral("RULE_VALUE"), 2);
    rules->SetFieldValue(QStringLiteral("RULE_STATUS_ID"), QStringLiteral("LIMITED"));
    // The appended row has not been posted at this point, yet it is expected on the server, so
    // SaveRules has to take in the open edit as well.
    rules->SaveRules();
    // Leaves out the summer NO row, and the ordering puts A in row 0 and C in row 1.
    const TResultSet stored =
        Sql(QStringLiteral("SELECT GROUP_ID, RULE_VALUE FROM GROUP_AVAILABILITY WHERE RULE_STATUS_ID <> 'NO' "
                           "ORDER BY GROUP_ID"));
    ASSERT_EQ(stored.Rows.size(), 2);
    EXPECT_EQ(stored.Rows[0][1].toDouble(), 240.0);
    EXPECT_EQ(stored.Rows[1][0].toString(), QStringLiteral("C"));
    EXPECT_EQ(stored.Rows[1][1].toDouble(), 2.0);

    // Rows left out by the period filter stay on the server when the copy is saved.
    std::unique_ptr<TGroupAvailabilityRules> dated =
        TGroupAvailabilityRulesManager::GetInstance()->NewGroupAvailabilityRules();
    // 10 to 12 January 2024 lies outside the summer period, so of the three stored rows only the
    // two DEFAULT ones are loaded.
    dated->RetrieveAll({}, At(2024, 1, 10), At(2024, 1, 12));
    EXPECT_EQ(dated->GetDataset()->RecordCount(), 2);
    dated->Save();
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM GROUP_AVAILABILITY")).Rows[0][0].toInt(), 3);
}

// 31 February has the right shape but is no real date. It does no harm until a load has to compare
// periods with hire dates; then the whole load fails instead of skipping the row.
TEST_P(AvailabilityBackendTest, AStoredPeriodThatIsNoDateFailsTheLoad)
{
    StoreRule(QStringLiteral("A"), QStringLiteral("31/2/2024|00:00:00"), QStringLiteral("3/3/2024|00:00:00"),
              QStringLiteral("NO"), QString(), QVariant());
    std::unique_ptr<TGroupAvailabilityRules> rules =
        TGroupAvailabilityRulesManager::GetInstance()->NewGroupAvailabilityRules();
    rules->RetrieveAllRules();
    EXPECT_EQ(rules->GetDataset()->RecordCount(), 1) << "without dates nothing is parsed";
    try {
        rules->RetrieveAll({}, At(2024, 3, 1), At(2024, 3, 2));
        FAIL() << "the load passed";
    } catch (const EGroupAvailabilityRulesManager& e) {
        // The parse error reaches the caller as the manager's own exception type, with a fixed
        // prefix and the offending text, so the bad row can be found.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Unable to load Group Availability Rules : ")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("31/2/2024"))) << e.Message().toStdString();
    }
}

// Runs each AvailabilityBackendTest case once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, AvailabilityBackendTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);
