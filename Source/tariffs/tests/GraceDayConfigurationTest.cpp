/*
 * Checks grace day configurations below the screens, with each test run on both SQL backends. A
 * configuration keeps its rule as a type number and a string; GetTypeExtension parses the string
 * into an object for that type, and Post writes the object back as a string. Post completes the
 * row in the dataset and Save sends it to the server, so the tests load a second object to see
 * what was stored. The later tests cover assignments, which block deletion and decide whose days
 * are free, and the loading of special dates.
 */
#include "TariffsTestSupport.h"

#include "Pricing/uQuorvelDayCalculator.h"
#include "Source/tariffs/uGraceDayConfiguration.h"
#include "Source/tariffs/uGraceDayConfigurationAssignments.h"
#include "Source/tariffs/uGraceDayConfigurationManager.h"
#include "Source/tariffs/uGraceDayConfigurationRuleSource.h"
#include "Source/tariffs/uGraceDayConfigurationTypeExtension.h"
#include "Source/tariffs/uCategorisedDate.h"
#include "memtable/DataSet.h"
#include "vcl/Exceptions.h"

#include <functional>

namespace {

using TExtension = TGraceDayConfigurationTypeExtension;

// Gives the extension as the class a test expects. A wrong class or a null pointer becomes an
// exception here, so the callers can use the reference at once. The configuration keeps the
// extension, and the tests never delete it.
template <class T>
T& As(TExtension* AExtension)
{
    T* typed = dynamic_cast<T*>(AExtension);
    if (!typed)
        throw Exception(QStringLiteral("wrong extension"));
    return *typed;
}

} // namespace

TEST_P(GraceDayBackendTest, EachTypeIsWrittenAsItsStringAndReadBackFromTheServer)
{
    // Fill sets the extension's fields, Written is the string Post must make of them, and Check
    // reads the fields again from a newly loaded row.
    struct TCase
    {
        int Type;
        std::function<void(TExtension*)> Fill;
        const char* Written;
        std::function<void(TExtension*)> Check;
    };
    // The range case's lambdas refer to these two dates, which live until the loop below has
    // finished.
    const TDateTime june1 = EncodeDate(2024, 6, 1), june3 = EncodeDate(2024, 6, 3);
    const TCase cases[] = {
        {0,
         [](TExtension* e) {
             As<TDayOfWeekGraceDayConfigurationTypeExtension>(e).Days = {0, 6};
         },
         "DOTW=[0,6]",
         [](TExtension* e) {
             EXPECT_EQ(As<TDayOfWeekGraceDayConfigurationTypeExtension>(e).Days, TDaySet({0, 6}));
         }},
        {0, [](TExtension* e) { As<TDayOfWeekGraceDayConfigurationTypeExtension>(e).Days = {6, 5, 4, 3, 2, 1, 0}; },
         "DOTW=[0,1,2,3,4,5,6]",
         [](TExtension* e) {
             // The days were given from 6 down to 0 but are written in rising order, so equal sets
             // always give equal strings.
             EXPECT_EQ(As<TDayOfWeekGraceDayConfigurationTypeExtension>(e).Days, TDaySet({0, 1, 2, 3, 4, 5, 6}));
         }},
        {1, [](TExtension* e) { As<TSpecialDateGraceDayConfigurationTypeExtension>(e).SpecialDateID = "K-42"; },
         "SPECIAL_DATE=K-42",
         [](TExtension* e) { EXPECT_EQ(As<TSpecialDateGraceDayConfigurationTypeExtension>(e).SpecialDateID, "K-42"); }},
        {2,
         [&](TExtension* e) {
             As<TDateRangeGraceDayConfigurationTypeExtension>(e).StartDate = june1;
             As<TDateRangeGraceDayConfigurationTypeExtension>(e).EndDate = june3;
         },
         "DATE_RANGE=[2024-06-01T00:00:00,2024-06-03T00:00:00]",
         [&](TExtension* e) {
             // TDateTime values are compared as doubles, so any loss of date or time in the
             // written text would show.
             EXPECT_EQ(double(As<TDateRangeGraceDayConfigurationTypeExtension>(e).StartDate), double(june1));
             EXPECT_EQ(double(As<TDateRangeGraceDayConfigurationTypeExtension>(e).EndDate), double(june3));
         }},
        {3,
         [](TExtension* e) {
             As<TPeriodicGraceDayConfigurationTypeExtension>(e).GraceDayIndex = 2;
             As<TPeriodicGraceDayConfigurationTypeExtension>(e).PeriodDayCount = 5;
         },
         "PERIODIC=[2,5]",
         [](TExtension* e) {
             EXPECT_EQ(As<TPeriodicGraceDayConfigurationTypeExtension>(e).GraceDayIndex, 2);
             EXPECT_EQ(As<TPeriodicGraceDayConfigurationTypeExtension>(e).PeriodDayCount, 5);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Written);
        std::unique_ptr<TGraceDayConfiguration> configuration = LoadAll();
        configuration->Append();
        // Append already gives the row its key, before Post or Save. The 36 characters are those
        // of a GUID with its hyphens.
        const QString key = configuration->GetPkey();
        EXPECT_EQ(key.length(), 36);
        configuration->SetGraceDayConfigurationName(QStringLiteral("case"));
        // The type has to be set before GetTypeExtension, because it decides which class of
        // extension is made.
        configuration->SetGraceDayConfigurationType(c.Type);
        c.Fill(configuration->GetTypeExtension());
        // Nothing sets the string directly; Post builds it from the extension's fields.
        configuration->Post();
        EXPECT_EQ(configuration->GetGraceDayConfigurationString(), QString::fromLatin1(c.Written));
        EXPECT_EQ(configuration->GetDataset()->State(), dsBrowse);
        configuration->Save();

        // A second object reads the row from the server, so Check cannot be satisfied by fields
        // still held in the first.
        std::unique_ptr<TGraceDayConfiguration> again = LoadAll(key);
        EXPECT_EQ(again->GetGraceDayConfigurationString(), QString::fromLatin1(c.Written));
        c.Check(again->GetTypeExtension());
    }
}

TEST_P(GraceDayBackendTest, StringsWithoutTheirParametersReadAsDefaults)
{
    struct TCase
    {
        int Type;
        const char* Stored;
        std::function<void(TExtension*)> Check;
    };
    auto noDays = [](TExtension* e) {
        EXPECT_TRUE(As<TDayOfWeekGraceDayConfigurationTypeExtension>(e).Days.IsEmpty());
    };
    // A periodic rule falls back to day 1 of 7, and not to zeros.
    auto defaultPeriod = [](TExtension* e) {
        EXPECT_EQ(As<TPeriodicGraceDayConfigurationTypeExtension>(e).GraceDayIndex, 1);
        EXPECT_EQ(As<TPeriodicGraceDayConfigurationTypeExtension>(e).PeriodDayCount, 7);
    };
    auto noRange = [](TExtension* e) {
        EXPECT_EQ(double(As<TDateRangeGraceDayConfigurationTypeExtension>(e).StartDate), 0.0);
        EXPECT_EQ(double(As<TDateRangeGraceDayConfigurationTypeExtension>(e).EndDate), 0.0);
    };
    // A string that is empty, cut short or written for another type is no error and gives the
    // type's defaults. "DOTW=[1,2" lacks its bracket and gives no days, not 1 and 2, and a range
    // with only one date gives neither.
    const TCase cases[] = {
        {0, "DOTW=[]", noDays},
        {0, "", noDays},
        {0, "DOTW=[1,2", noDays},
        {0, "DOTW=[1,9,3]",
         [](TExtension* e) {
             // Days run from 0 to 6, so the 9 is dropped while 1 and 3 are kept.
             EXPECT_EQ(As<TDayOfWeekGraceDayConfigurationTypeExtension>(e).Days, TDaySet({1, 3}));
         }},
        {3, "PERIODIC=[]", defaultPeriod},
        {3, "DOTW=[0,6]", defaultPeriod},
        {2, "DATE_RANGE=[2024-06-01T00:00:00]", noRange},
        {2, "PERIODIC=[1,7]", noRange},
        {1, "DOTW=[0,6]",
         [](TExtension* e) { EXPECT_EQ(As<TSpecialDateGraceDayConfigurationTypeExtension>(e).SpecialDateID, ""); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        std::unique_ptr<TGraceDayConfiguration> configuration = LoadAll();
        configuration->Append();
        configuration->SetGraceDayConfigurationType(c.Type);
        configuration->SetGraceDayConfigurationString(QString::fromLatin1(c.Stored));
        c.Check(configuration->GetTypeExtension());
        // Cancelling drops the appended row, so the malformed strings are never posted.
        configuration->Cancel();
    }

    // Other non-digits keep the conversion error, and an unknown type has no extension.
    std::unique_ptr<TGraceDayConfiguration> configuration = LoadAll();
    configuration->Append();
    configuration->SetGraceDayConfigurationType(0);
    configuration->SetGraceDayConfigurationString(QStringLiteral("DOTW=[x]"));
    // Only a digit outside the range is skipped; a letter stops the parse with an error.
    EXPECT_THROW(configuration->GetTypeExtension(), EConvertError);
    configuration->Append();
    // The known types are 0 to 3. Setting 4 is accepted, and the error comes only when its
    // extension is asked for.
    configuration->SetGraceDayConfigurationType(4);
    try {
        configuration->GetTypeExtension();
        ADD_FAILURE() << "type 4 has an extension";
    } catch (const EGraceDayConfiguration& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral(
                      "Unable to validate GraceDayConfigurationTypeExtension, unknown GraceDayConfigurationType."));
    }
}

TEST_P(GraceDayBackendTest, ATypeChangeStartsFromDefaultsAndAnUnchangedPostLeavesTheString)
{
    const QString key = QStringLiteral("11111111-2222-3333-4444-000000000001");
    StoreConfiguration(key, QStringLiteral("cycle"), 3, QStringLiteral("PERIODIC=[1,7]"));
    std::unique_ptr<TGraceDayConfiguration> configuration = LoadAll(key);
    // Reading the extension first means a periodic one already exists when the type is changed
    // below, so the change has something to replace.
    EXPECT_EQ(As<TPeriodicGraceDayConfigurationTypeExtension>(configuration->GetTypeExtension()).PeriodDayCount, 7);

    // The setter works without a call to Edit before it.
    configuration->SetGraceDayConfigurationName(QStringLiteral("cycle renamed"));
    configuration->Post();
    EXPECT_EQ(configuration->GetGraceDayConfigurationString(), QStringLiteral("PERIODIC=[1,7]"));

    configuration->SetGraceDayConfigurationType(0);
    // The old index and period are not carried over: a new type starts with no days.
    EXPECT_TRUE(As<TDayOfWeekGraceDayConfigurationTypeExtension>(configuration->GetTypeExtension()).Days.IsEmpty());
    // This call returns the same extension that Post later writes out, so a change made through
    // the reference is not lost.
    As<TDayOfWeekGraceDayConfigurationTypeExtension>(configuration->GetTypeExtension()).Days = {0};
    configuration->Post();
    configuration->Save();
    std::unique_ptr<TGraceDayConfiguration> again = LoadAll(key);
    EXPECT_EQ(again->GetGraceDayConfigurationName(), QStringLiteral("cycle renamed"));
    EXPECT_EQ(again->GetGraceDayConfigurationType(), 0);
    EXPECT_EQ(again->GetGraceDayConfigurationString(), QStringLiteral("DOTW=[0]"));

    // A string not in the written form is rewritten once its parameters are read.
    const QString other = QStringLiteral("11111111-2222-3333-4444-000000000002");
    StoreConfiguration(other, QStringLiteral("reversed"), 0, QStringLiteral("DOTW=[6,0]"));
    std::unique_ptr<TGraceDayConfiguration> reversed = LoadAll(other);
    // No field is set between Edit and Post. The string is read as the set of days 0 and 6 and
    // written again in rising order.
    reversed->Edit();
    reversed->Post();
    EXPECT_EQ(reversed->GetGraceDayConfigurationString(), QStringLiteral("DOTW=[0,6]"));
}

TEST_P(GraceDayBackendTest, AnAssignedConfigurationIsRefusedUntilItsAssignmentIsGone)
{
    TGraceDayConfigurationManager* manager = TGraceDayConfigurationManager::GetInstance();
    const QString key = QStringLiteral("11111111-2222-3333-4444-000000000003");
    StoreConfiguration(key, QStringLiteral("Bank holidays"), 0, QStringLiteral("DOTW=[1]"));
    {
        std::unique_ptr<TGraceDayConfigurationAssignments> a = manager->NewGraceDayConfigurationAssignments();
        // The load comes first even though C100 has no assignments yet, as it gives the object a
        // dataset to append to.
        a->LoadGraceDayConfigurationsAssignmentsByRelatedItemID(QStringLiteral("C100"), QStringLiteral("CLIENT"), true);
        a->Append();
        a->SetGraceDayConfigurationID(key);
        a->SetRelatedItemID(QStringLiteral("C100"));
        a->SetRelatedItemType(QStringLiteral("CLIENT"));
        a->Post();
        a->Save();
    }
    EXPECT_FALSE(manager->CanDeleteGraceDayConfiguration(key));

    std::unique_ptr<TGraceDayConfiguration> configuration = LoadAll(key);
    // The check is made by Delete itself, so code that never asks CanDeleteGraceDayConfiguration
    // is still refused.
    try {
        configuration->Delete();
        ADD_FAILURE() << "an assigned configuration was deleted";
    } catch (const EGraceDayConfiguration& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to delete grace day configuration \"Bank holidays\", it is "
                                              "currently assigned to one or more entities."));
    }
    // After the refusal the row is still current here and, as the next check shows, still on the
    // server.
    EXPECT_EQ(configuration->GetPkey(), key);
    EXPECT_TRUE(LoadAll()->Locate(QStringLiteral("GRACE_DAY_CONFIGURATION_ID"), key));

    std::unique_ptr<TGraceDayConfigurationAssignments> a = manager->NewGraceDayConfigurationAssignments();
    a->LoadGraceDayConfigurationsAssignmentsByRelatedItemID(QStringLiteral("C100"), QStringLiteral("CLIENT"), true);
    // A fatal check, so that Delete below is never run on an empty set.
    ASSERT_FALSE(a->IsEmpty());
    EXPECT_EQ(a->GetGraceDayConfigurationID(), key);
    a->Delete();
    a->Save();
    // The answer changes as soon as the assignment's deletion is saved, and the configuration
    // object loaded earlier can then delete its row.
    EXPECT_TRUE(manager->CanDeleteGraceDayConfiguration(key));
    configuration->Delete();
    configuration->Save();
    EXPECT_FALSE(LoadAll()->Locate(QStringLiteral("GRACE_DAY_CONFIGURATION_ID"), key));
}

TEST_P(GraceDayBackendTest, AClientsAssignedConfigurationsFreeTheirDaysOnce)
{
    // Monday 22 December 2025 10:00 for ten days: the 22nd to the 31st.
    const TDateTime start = EncodeDateTime(2025, 12, 22, 10, 0, 0, 0);
    // Ending at the same hour as the start makes exactly ten days of 24 hours, with no part day to
    // round.
    const TDateTime end = EncodeDateTime(2026, 1, 1, 10, 0, 0, 0);
    StoreSpecialDate(QStringLiteral("T-XMAS"), EncodeDate(2025, 12, 25), QStringLiteral("Christmas"));
    const QString weekends = QStringLiteral("22222222-0000-0000-0000-000000000001");
    const QString christmas = QStringLiteral("22222222-0000-0000-0000-000000000002");
    const QString gone = QStringLiteral("22222222-0000-0000-0000-000000000003");
    const QString overlap = QStringLiteral("22222222-0000-0000-0000-000000000004");
    const QString unknown = QStringLiteral("22222222-0000-0000-0000-000000000005");
    // Day 0 is Sunday and 6 is Saturday. In this period they match only the 27th and 28th.
    StoreConfiguration(weekends, QStringLiteral("weekends"), 0, QStringLiteral("DOTW=[0,6]"));
    StoreConfiguration(christmas, QStringLiteral("christmas"), 1, QStringLiteral("SPECIAL_DATE=T-XMAS"));
    StoreConfiguration(gone, QStringLiteral("gone"), 1, QStringLiteral("SPECIAL_DATE=T-GONE"));
    // Covers the same Saturday and Sunday as the weekend rule, so a day freed by two rules would
    // show if it were taken off twice.
    StoreConfiguration(overlap, QStringLiteral("overlap"), 2,
                       QStringLiteral("DATE_RANGE=[2025-12-27T00:00:00,2025-12-28T00:00:00]"));
    // A type with no extension. The calculation has to pass over it, although GetTypeExtension
    // throws for such a type.
    StoreConfiguration(unknown, QStringLiteral("unknown"), 7, QString());
    for (const QString& key : {weekends, christmas, gone, overlap, unknown})
        StoreAssignment(key, QStringLiteral("C200"));

    // Declared before the calculator, which is given its address and reads the rules through it
    // during each calculation.
    TGraceDayConfigurationRuleSource source;
    TQuorvelDayCalculator calculator(&source);
    // With no client, or one without assignments, all ten days are charged although the
    // configurations exist.
    EXPECT_EQ(calculator.CalculateChargeableDays(0, QString(), start, end), 10);
    EXPECT_EQ(calculator.CalculateChargeableDays(0, QStringLiteral("NOBODY"), start, end), 10);
    // The 25th, 27th and 28th are free; the missing special date frees nothing.
    EXPECT_EQ(calculator.CalculateChargeableDays(-1, QStringLiteral("C200"), start, end), 7);

    std::unique_ptr<TSpecialDate> date = TSpecialDateManager::GetInstance()->NewSpecialDate();
    date->LoadSpecialDateByID(QStringLiteral("T-XMAS"));
    EXPECT_EQ(date->GetCategory(), QStringLiteral("Christmas"));
    EXPECT_EQ(double(date->GetSpecialDate()), double(EncodeDate(2025, 12, 25)));
    // A key that is not found leaves the object empty and throws nothing; only a failed query is
    // an error.
    date->LoadSpecialDateByID(QStringLiteral("T-GONE"));
    EXPECT_TRUE(date->IsEmpty());
}

// A failed load by key gives the cause, as the load of all special dates does.
TEST_P(GraceDayBackendTest, AFailedSpecialDateLoadGivesItsCause)
{
    // The fixture's statements drop a table only on SQLite.
    if (GetParam() == TSqlBackend::PostgreSQL)
        GTEST_SKIP() << "the missing table is made on SQLite";
    // With the table gone both loads fail in the database, which is different from finding no row.
    Sql(QStringLiteral("DROP TABLE special_dates"));
    std::unique_ptr<TSpecialDate> date = TSpecialDateManager::GetInstance()->NewSpecialDate();
    // The same object is used for both loads, so the second also shows that it can still be used
    // after a failure.
    for (const bool byKey : {true, false}) {
        try {
            byKey ? date->LoadSpecialDateByID(QStringLiteral("T-XMAS")) : date->LoadSpecialDates();
            ADD_FAILURE() << "the load passed";
        } catch (const ESpecialDate& e) {
            const QString prefix = QStringLiteral("Unable to load Special Dates: ");
            EXPECT_TRUE(e.Message().startsWith(prefix)) << e.Message().toStdString();
            EXPECT_NE(e.Message(), prefix + QStringLiteral("T-XMAS")) << "the cause, not the key alone";
            // The database's own error names the missing table, so finding that name shows the
            // cause was passed on. Case is ignored because only the name matters here.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("special_dates"), Qt::CaseInsensitive))
                << e.Message().toStdString();
        }
    }
}

// Runs each TEST_P above once for each backend, and BackendName supplies the ending of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Backends, GraceDayBackendTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);
