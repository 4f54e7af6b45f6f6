/*
 * Checks how search criteria, registered by name with a singleton manager, turn item values into
 * SQL conditions. A test registers items, has the manager create a criteria object, fills it with
 * SetItemValue and lets ApplyToSQL extend a statement in place. Expected statements are built with
 * the data layer's own merge functions, so the case table needs to state only the condition. The
 * remaining tests cover unions, registration and lookup errors, and the quoting of literal lists.
 */
#include "CommonTestSupport.h"

#include "Common/qmLookupStringList.h"
#include "Common/uQuorvelCriteria.h"
#include "Common/uQuorvelDataLayer.h"
#include "vcl/DateTime.h"
#include "vcl/Variants.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class QuorvelCriteriaTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Any manager left over is freed before the class is registered, so the next
        // QuorvelCriteriaManager call has to build a new one from this class with no criteria in
        // it.
        ResetFramework();
        FreeQuorvelCriteriaManager();
        RegisterQuorvelCriteriaManagerClass(&TQuorvelCriteriaManager::staticMetaObject);
    }
    void TearDown() override
    {
        // Both the manager and the registered class are dropped, so no test inherits criteria from
        // the one before.
        FreeQuorvelCriteriaManager();
        RegisterQuorvelCriteriaManagerClass(nullptr);
    }
};

// The rows below fill this by position, so the order of the fields matters. The later fields have
// defaults, and a row needs to go only as far as the last one it changes.
struct TConditionCase
{
    const char* Title;
    QString Field;
    QVariant Value;
    QString Expected; // empty: no condition
    bool PartialMatch = false;
    // In the rows below 0 gives quoted text, 1 an unquoted number, 3 and 4 a numeric range and 5 a
    // date range.
    quint8 ValueKind = 0;
    // With this set the value only chooses between the two tests: "0" gives IS NULL and "-1" gives
    // IS NOT NULL.
    bool NullTest = false;
    bool ExcludeFromSQL = false;
    bool YesNoLookup = false;
};

TEST_F(QuorvelCriteriaTest, EachItemBecomesItsCondition)
{
    // Marks the open end of a range: {10, null} yields only the lower bound, n >= 10.
    const QVariant nullValue = QVariant::fromValue(nullptr);
    // Some rows traced: "*SM*I" loses its first star and gains a percent sign, giving 'SM*I%'.
    // O'Brien has its quote doubled. A date range starting 2026-02-01 14:30 is widened to that
    // day's midnight, and its end on 2026-02-05 runs to 23:59:59, so times within the last day
    // still match.
    const QList<TConditionCase> cases = {
        {"prefix match", QStringLiteral("c.\"Name\""), QStringLiteral("SMI"), QStringLiteral("c.\"Name\" LIKE 'SMI%'"),
         true},
        {"first star only is dropped", QStringLiteral("c.\"Name\""), QStringLiteral("*SM*I"),
         QStringLiteral("c.\"Name\" LIKE 'SM*I%'"), true},
        {"quote in a prefix", QStringLiteral("c.\"Name\""), QStringLiteral("O'Brien"),
         QStringLiteral("c.\"Name\" LIKE 'O''Brien%'"), true},
        {"wildcards stay in the pattern", QStringLiteral("c.\"Name\""), QStringLiteral("50%_off"),
         QStringLiteral("c.\"Name\" LIKE '50%_off%'"), true},
        {"statement in an exact value", QStringLiteral("ih.\"BookingNo\""), QStringLiteral("'; drop table x; --"),
         QStringLiteral("ih.\"BookingNo\" = '''; drop table x; --'")},
        {"exact text", QStringLiteral("ih.\"BookingNo\""), QStringLiteral("B100"),
         QStringLiteral("ih.\"BookingNo\" = 'B100'")},
        {"empty text adds nothing", QStringLiteral("ih.\"BookingNo\""), QString(), QString()},
        {"null text marker", QStringLiteral("c.\"BVRLARiscMSG\""), QStringLiteral("$$NULL$$"),
         QStringLiteral("c.\"BVRLARiscMSG\" IS NULL ")},
        {"unquoted kind", QStringLiteral("ih.\"Invs Posted\""), QStringLiteral("Yes"),
         QStringLiteral("ih.\"Invs Posted\" = -1"), false, 1, false, false, true},
        {"unquoted kind keeps a text that is no number quoted", QStringLiteral("ih.\"Invs Posted\""),
         QStringLiteral("0 or 1=1"), QStringLiteral("ih.\"Invs Posted\" = '0 or 1=1'"), false, 1},
        {"blank lookup entry adds nothing", QStringLiteral("ih.\"Invs Posted\""), QString(), QString(), false, 1, false,
         false, true},
        {"null test, value given", QStringLiteral("br.\"Licence No\""), QStringLiteral("-1"),
         QStringLiteral("br.\"Licence No\" IS NOT NULL"), false, 0, true},
        {"null test, zero", QStringLiteral("br.\"Licence No\""), QStringLiteral("0"),
         QStringLiteral("br.\"Licence No\" IS NULL"), false, 0, true},
        {"excluded item", QStringLiteral("x"), QStringLiteral("A"), QString(), false, 0, false, true},
        {"date range covers the whole last day", QStringLiteral("ih.\"InvoiceDate\""),
         QVariantList{VarFromDateTime(EncodeDateTime(2026, 2, 1, 14, 30, 0, 0)),
                      VarFromDateTime(EncodeDate(2026, 2, 5))},
         QStringLiteral("(ih.\"InvoiceDate\" BETWEEN '02/01/2026 00:00:00' AND '02/05/2026 23:59:59')"), false, 5},
        {"single date is a one-day range", QStringLiteral("d"), VarFromDateTime(EncodeDate(2026, 12, 31)),
         QStringLiteral("(d BETWEEN '12/31/2026 00:00:00' AND '12/31/2026 23:59:59')"), false, 5},
        {"numeric range, low only", QStringLiteral("n"), QVariantList{10, nullValue}, QStringLiteral("(n >= 10)"),
         false, 3},
        {"numeric range, high only", QStringLiteral("n"), QVariantList{nullValue, 20.5}, QStringLiteral("(n <= 20.5)"),
         false, 4},
        {"numeric range, both", QStringLiteral("n"), QVariantList{1, 2}, QStringLiteral("((n >= 1) AND (n <= 2))"),
         false, 3},
    };
    const QString base = QStringLiteral("select * from t");
    // Maps the shown text to the stored value: "Yes" must reach the SQL as -1, and the blank entry
    // must add no condition.
    TqmLookupStringList yesNo;
    yesNo.AddLookup(QString(), QString());
    yesNo.AddLookup(QStringLiteral("Yes"), QStringLiteral("-1"));
    yesNo.AddLookup(QStringLiteral("No"), QStringLiteral("0"));
    for (const TConditionCase& c : cases) {
        SCOPED_TRACE(c.Title);
        TQuorvelCriteriaManager* manager = QuorvelCriteriaManager();
        // Every row reuses the name "Case", and registering the same item twice raises, so the
        // previous row's registration is removed first. On the first pass there is nothing to
        // remove.
        manager->UnregisterCriteria(QStringLiteral("Case"));
        // No RegisterCriteria call is needed before this, since registering an item also registers
        // its criteria.
        manager->RegisterCriteriaItem(QStringLiteral("Case"), QStringLiteral("Item"), c.Field, QVariant(), false,
                                      c.ExcludeFromSQL, c.YesNoLookup ? &yesNo : nullptr, c.PartialMatch, c.ValueKind,
                                      c.NullTest, false);
        std::unique_ptr<TQuorvelCriteria> criteria(manager->CreateCriteria(QStringLiteral("Case")));
        criteria->SetItemValue(QStringLiteral("Item"), c.Value);
        QString sql = base;
        try {
            criteria->ApplyToSQL(sql);
        } catch (const Exception& e) {
            // A raised error is recorded against this row only, and the loop goes on to the next.
            ADD_FAILURE() << e.Message().toStdString();
        }
        // With no condition the statement must come back untouched, without even a closing
        // semicolon. Otherwise the merge adds its own blanks: n >= 10 in brackets gives "select *
        // from t WHERE (n >= 10)  ;".
        const QString expected =
            c.Expected.isEmpty() ? base : TQuorvelDataLayer::AddWhereClause(base, c.Expected, true);
        EXPECT_EQ(sql.toStdString(), expected.toStdString());
    }
}

TEST_F(QuorvelCriteriaTest, ItemsJoinInOrderAndReachEveryUnionPart)
{
    TQuorvelCriteriaManager* manager = QuorvelCriteriaManager();
    manager->RegisterCriteriaItem(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("a"), QVariant(), false,
                                  false, nullptr, false, 0, false, false);
    // B is never given a value below, so its condition can only come from the default "dflt".
    manager->RegisterCriteriaItem(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("dflt"),
                                  false, false, nullptr, false, 0, false, false);
    std::unique_ptr<TQuorvelCriteria> criteria(manager->CreateCriteria(QStringLiteral("S")));
    criteria->SetItemValue(QStringLiteral("A"), QStringLiteral("1"));
    const QString base = QStringLiteral("select a from t UNION select a from u");
    QString sql = base;
    criteria->ApplyToSQL(sql);
    // The inner call adds A and the outer one adds B, which fixes the order of the conditions as
    // the order of registration.
    const QString expected = TQuorvelDataLayer::ApplyCriteriaToUnionParts(
        TQuorvelDataLayer::ApplyCriteriaToUnionParts(base, QStringLiteral("a = '1'")), QStringLiteral("b = 'dflt'"));
    EXPECT_EQ(sql.toStdString(), expected.toStdString());
    // The statement has two selects, so each condition must appear twice. Counting shows this
    // without relying on the helper that built the expected text.
    EXPECT_EQ(sql.count(QStringLiteral("a = '1'")), 2);
    EXPECT_EQ(sql.count(QStringLiteral("b = 'dflt'")), 2);
}

TEST_F(QuorvelCriteriaTest, RegistrationAndUseErrors)
{
    // The inner catch checks the message and throws again, so the macro outside can still check
    // the exception type.
    EXPECT_THROW(
        {
            RegisterQuorvelCriteriaManagerClass(nullptr);
            try {
                QuorvelCriteriaManager();
            } catch (const EQuorvelCriteriaManager& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("No QuorvelCriteriaManagerClass registered for Application."));
                throw;
            }
        },
        EQuorvelCriteriaManager);
    // The class is put back, as the rest of the test needs a working manager.
    RegisterQuorvelCriteriaManagerClass(&TQuorvelCriteriaManager::staticMetaObject);
    TQuorvelCriteriaManager* manager = QuorvelCriteriaManager();
    try {
        // The manager fetched above already exists, so the constructor of a second one must raise.
        TQuorvelCriteriaManager second;
        FAIL();
    } catch (const EQuorvelCriteriaManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TQuorvelCriteriaManager"));
    }

    // The fifth argument makes the item mandatory. This call also creates criteria "S", which is
    // why RegisterCriteria for the same name is refused next.
    manager->RegisterCriteriaItem(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("a"), QVariant(), true,
                                  false, nullptr, false, 0, false, false);
    try {
        manager->RegisterCriteria(QStringLiteral("S"));
        FAIL();
    } catch (const EqmRegistry& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Quorvel Criteria \"S\" already Registered"));
    }
    try {
        // The SQL field differs from the first registration, but the item name alone decides that
        // it is a duplicate.
        manager->RegisterCriteriaItem(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("x"), QVariant(), false,
                                      false, nullptr, false, 0, false, false);
        FAIL();
    } catch (const EQuorvelCriteriaItemRegistry& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Quorvel Criteria Item \"A\" already Registered"));
    }
    try {
        manager->CreateCriteria(QStringLiteral("Missing"));
        FAIL();
    } catch (const EQuorvelCriteriaManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Quorvel Criteria \"Missing\" not Registered"));
    }

    std::unique_ptr<TQuorvelCriteria> criteria(manager->CreateCriteria(QStringLiteral("S")));
    // The mandatory check names the item by its caption (its SQL field in the model).
    try {
        criteria->CheckMandatoryItems();
        FAIL();
    } catch (const EQuorvelCriteriaManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("\"a\" is mandatory"));
    }
    criteria->SetItemValue(QStringLiteral("A"), QStringLiteral("x"));
    // With a value set the check must return quietly; an exception here would fail the test.
    criteria->CheckMandatoryItems();
    // An unknown item name raises nothing: the value is dropped, and reading it gives empty text.
    // A misspelt name therefore goes unnoticed by the caller.
    criteria->SetItemValue(QStringLiteral("Nothing"), QStringLiteral("y"));
    EXPECT_EQ(criteria->GetItemValue(QStringLiteral("Nothing")), QVariant(QString()));
    // Item names are matched without regard to case: the value set under "A" is read as "a".
    EXPECT_EQ(criteria->GetItemValue(QStringLiteral("a")), QVariant(QStringLiteral("x")));

    // Unregistering frees the name, so the RegisterCriteria call that was refused above now
    // succeeds.
    EXPECT_TRUE(manager->UnregisterCriteria(QStringLiteral("S")));
    EXPECT_FALSE(manager->IsCriteriaRegistered(QStringLiteral("S")));
    manager->RegisterCriteria(QStringLiteral("S"));
    EXPECT_TRUE(manager->IsCriteriaRegistered(QStringLiteral("S")));
}

TEST(CriteriaQuotedListTest, KeepsListsOfLiteralsAndQuotesAnythingElse)
{
    // Text made up wholly of quoted literals and commas passes unchanged, blanks included.
    // Anything else becomes a single literal with its quotes doubled: 'A') or (1=1 does not parse
    // as a list, so all of it is wrapped and cannot act as SQL.
    const struct
    {
        QString In;
        QString Out;
    } cases[] = {
        {QStringLiteral("'A','B'"), QStringLiteral("'A','B'")},
        {QStringLiteral(" 'READY', 'RETURNED' "), QStringLiteral(" 'READY', 'RETURNED' ")},
        {QStringLiteral("'O''Brien'"), QStringLiteral("'O''Brien'")},
        {QStringLiteral("'A') or (1=1"), QStringLiteral("'''A'') or (1=1'")},
        {QStringLiteral("12"), QStringLiteral("'12'")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TQuorvelCriteriaBuilder::QuotedList(c.In), c.Out) << c.In.toStdString();
}

} // namespace
