/*
 * Checks the data layer's helpers on SQL text and on in-memory tables. The first part runs tables
 * of input and expected text through the functions that merge conditions, spread them over unions,
 * rewrite row limits and quote values. The second part covers query parameters and the field
 * helpers, where the dataset state after a call matters as much as the returned value. The last
 * part registers data packages and creates fields through a data layer instance that has no
 * catalogue loaded.
 */
#include "Common/qmExceptions.h"
#include "Common/uQuorvelAppClientDataLayer.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Variants.h"

#include <gtest/gtest.h>

namespace {

using DL = TQuorvelDataLayer;

// One merge of a condition into a statement. The name also becomes the test's name, so two names
// must still differ once their punctuation is replaced by underscores.
struct WhereCase
{
    const char* name;
    const char* sql;
    const char* condition;
    // Chooses the joiner, AND or OR, when the statement already has a WHERE; without one the
    // condition gets WHERE either way.
    bool useAnd;
    const char* expected;
};

// The expected texts are exact to the blank. The result is the head, the condition, a blank, the
// grouping part, a blank, the ordering or limit part and a semicolon. With both parts empty, two
// blanks stand before the semicolon; with only an ordering, two blanks stand before ORDER BY. An
// ordering that follows a GROUP BY travels with the grouping part. The head keeps its own trailing
// blank, hence two blanks before AND in some rows.
const WhereCase kWhereCases[] = {
    {"no where gets WHERE and the empty tails", "select * from t", "a = 1", true, "select * from t WHERE a = 1  ;"},
    {"existing where is extended before order by", "select * from t where a = 1 order by b", "c = 2", true,
     "select * from t where a = 1  AND c = 2  order by b;"},
    {"or joiner", "select * from t where a = 1", "c = 2", false, "select * from t where a = 1 OR c = 2  ;"},
    {"leading AND is not doubled", "select * from t where a = 1", "AND c = 2", true,
     "select * from t where a = 1 AND  c = 2  ;"},
    {"leading WHERE dropped when the sql has one", "select * from t where a = 1", "WHERE c = 2", true,
     "select * from t where a = 1 AND  c = 2  ;"},
    {"leading WHERE kept when the sql has none", "select * from t", "WHERE c = 2", true,
     "select * from t WHERE c = 2  ;"},
    {"where inside a joined sub-select does not count",
     "select * from a join (select * from b where x = 1) s on s.id = a.id join c on c.id = a.id", "a.k = 3", true,
     "select * from a join (select * from b where x = 1) s on s.id = a.id join c on c.id = a.id WHERE a.k = 3  ;"},
    {"group by and order by stay together", "select a, count(*) from t where b = 1 group by a order by a;", "c = 2",
     true, "select a, count(*) from t where b = 1  AND c = 2 group by a order by a ;"},
    {"trailing semicolons are dropped", "select * from t;", "a = 1;", true, "select * from t WHERE a = 1  ;"},
    // A leading AND, OR or WHERE goes only as a whole word, never the start of a name.
    {"column starting with OR is kept", "select * from t where a = 1", "ORDER_NO = 1", true,
     "select * from t where a = 1 AND ORDER_NO = 1  ;"},
    {"column starting with AND is kept", "select * from t", "ANDERSON = 'x'", true,
     "select * from t WHERE ANDERSON = 'x'  ;"},
    {"column starting with WHERE is kept", "select * from t where a = 1", "WHEREABOUTS = 'x'", true,
     "select * from t where a = 1 AND WHEREABOUTS = 'x'  ;"},
    {"column starting with WHERE gets its WHERE", "select * from t", "WHEREABOUTS = 'x'", true,
     "select * from t WHERE WHEREABOUTS = 'x'  ;"},
    {"leading OR is dropped", "select * from t where a = 1", "or c = 2", false,
     "select * from t where a = 1 OR  c = 2  ;"},
    {"leading AND before a bracket is dropped", "select * from t where a = 1", "AND(c = 2)", true,
     "select * from t where a = 1 AND (c = 2)  ;"},
    // Clause keywords count only as whole words of the outer query.
    {"a name holding WHERE is not a WHERE", "select SOMEWHERE_FLAG from t", "c = 2", true,
     "select SOMEWHERE_FLAG from t WHERE c = 2  ;"},
    {"a name holding ORDER BY is not an ordering", "select REORDER_BY from t", "c = 2", true,
     "select REORDER_BY from t WHERE c = 2  ;"},
    {"the ordering of a sub-select stays inside it", "select * from t where x in (select y from u order by y)", "c = 2",
     true, "select * from t where x in (select y from u order by y) AND c = 2  ;"},
    {"a sub-select's WHERE does not count", "select (select max(y) from u where u.k = t.k) m from t", "c = 2", true,
     "select (select max(y) from u where u.k = t.k) m from t WHERE c = 2  ;"},
    {"quoted text holding keywords", "select * from t where name = 'x where y order by z'", "c = 2", true,
     "select * from t where name = 'x where y order by z' AND c = 2  ;"},
    {"a quoted name holding a keyword", "select \"ORDER BY\" from t", "c = 2", true,
     "select \"ORDER BY\" from t WHERE c = 2  ;"},
    {"comments holding keywords", "select a /* where */ from t -- order by a\n", "c = 2", true,
     "select a /* where */ from t -- order by a\n WHERE c = 2  ;"},
    {"a closing line comment does not swallow the condition", "select a from t -- all rows", "c = 2", true,
     "select a from t -- all rows\n WHERE c = 2  ;"},
    {"having stays with its grouping", "select a from t group by a having count(*) > 1", "c = 2", true,
     "select a from t  WHERE c = 2 group by a having count(*) > 1 ;"},
    {"a limit stays last", "select * from t where a = 1 limit 5", "c = 2", true,
     "select * from t where a = 1  AND c = 2  limit 5;"},
    {"order by and limit stay together", "select * from t order by a limit 5", "c = 2", true,
     "select * from t  WHERE c = 2  order by a limit 5;"},
    {"blanks between ORDER and BY", "select * from t order   by a", "c = 2", true,
     "select * from t  WHERE c = 2  order   by a;"},
    {"empty condition", "select * from t;", "", true, "select * from t;"},
    {"empty sql", "", "a = 1", true, ""},
};

class AddWhereClauseTest : public testing::TestWithParam<WhereCase>
{};

// Runs once for each row of kWhereCases, so a failing row is reported under its own name.
TEST_P(AddWhereClauseTest, MergesTheCondition)
{
    const WhereCase& c = GetParam();
    EXPECT_EQ(DL::AddWhereClause(QString::fromUtf8(c.sql), QString::fromUtf8(c.condition), c.useAnd),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, AddWhereClauseTest, testing::ValuesIn(kWhereCases),
                         [](const testing::TestParamInfo<WhereCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, so "or joiner" becomes "or_joiner".
                             std::string n = info.param.name;
                             // The cast is needed because isalnum is undefined for a negative char
                             // value.
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(ApplyCriteriaToUnionPartsTest, EachSelectGetsTheCondition)
{
    const QString sql = QStringLiteral("select a from t1 union select a from t2 where b = 1 UNION select a from t3");
    // The first and third selects have no WHERE and gain one, while the second is extended with
    // AND. Each part after the first starts on a new line with its union word in the case it was
    // written, and only the last part gets the semicolon.
    EXPECT_EQ(DL::ApplyCriteriaToUnionParts(sql, QStringLiteral("k = 5")),
              QStringLiteral("select a from t1 WHERE k = 5  \r\n"
                             "union select a from t2 where b = 1 AND k = 5  \r\n"
                             "UNION select a from t3 WHERE k = 5  ;"));
    // Without a union the result is that of AddWhereClause joined with AND.
    EXPECT_EQ(DL::ApplyCriteriaToUnionParts(QStringLiteral("select a from t"), QStringLiteral("k = 5")),
              DL::AddWhereClause(QStringLiteral("select a from t"), QStringLiteral("k = 5"), true));
}

struct RowLimitCase
{
    const char* text;
    // Selects where the row count comes from; see the cases in the test below.
    int kind;
    // The value expected in the function's output flag, which tells the caller whether the text
    // was rewritten.
    bool changed;
    const char* expected;
};

TEST(RewriteForRowLimitTest, CommentCountsAndKinds)
{
    // Kind 1 takes the count from the leading comment, so 50 gives "top 50". Kinds 2 to 5 ignore
    // that number and use 10000, 100000, 1000000 and 10000000, and kind 9 gives 1000. TOP goes
    // after DISTINCT when there is one. A statement that already has TOP 10 keeps it despite the
    // 50 in its comment, and only its line breaks and repeated blanks are reduced.
    const RowLimitCase cases[] = {
        // The comment's text goes in as it stands, blanks and all.
        {"/* 50 */ select a from b", 1, true, "/* 50 */select top  50   a from b"},
        {"/*50*/ select distinct a from b", 1, true, "/*50*/select distinct top 50  a from b"},
        {"/*50*/ select a from b", 2, true, "/*50*/select top 10000  a from b"},
        {"/*50*/ select a from b", 3, true, "/*50*/select top 100000  a from b"},
        {"/*50*/ select a from b", 4, true, "/*50*/select top 1000000  a from b"},
        {"/*50*/ select a from b", 5, true, "/*50*/select top 10000000  a from b"},
        {"/*50*/ select a from b", 9, true, "/*50*/select top 1000  a from b"},
        {"  /*50*/  select top 10\r\n a   from b ", 1, true, "/*50*/ select top 10 a from b"},
        {"select a from b", 1, false, "select a from b"},
        // An unclosed comment: nothing to count, nothing rewritten, not even normalised.
        {"/* 50  select a from b", 1, false, "/* 50  select a from b"},
        {"/*", 2, false, "/*"},
    };
    for (const RowLimitCase& c : cases) {
        // Starts as the opposite of the expected flag, so a call that never writes it fails the
        // check.
        bool changed = !c.changed;
        EXPECT_EQ(DL::RewriteForRowLimit(QString::fromUtf8(c.text), c.kind, changed), QString::fromUtf8(c.expected))
            << c.text << " kind " << c.kind;
        EXPECT_EQ(changed, c.changed) << c.text;
    }
}

TEST(GetRowLimitTest, LimitEdgeCases)
{
    // The result -1 means that there is no usable limit. That keeps it apart from LIMIT 0, which
    // is a real limit and gives 0.
    EXPECT_EQ(DL::GetRowLimit(QStringLiteral("select a from b")), -1);
    EXPECT_EQ(DL::GetRowLimit(QStringLiteral("select a from b limit 20")), -1); // the rule is upper case
    EXPECT_EQ(DL::GetRowLimit(QStringLiteral("select a from b LIMIT 20;")), 20);
    // Blanks around the number and a closing semicolon do not stop it from being read.
    EXPECT_EQ(DL::GetRowLimit(QStringLiteral("  select a from b LIMIT  20 ;  ")), 20);
    EXPECT_EQ(DL::GetRowLimit(QStringLiteral("select a from b LIMIT 0")), 0);
    // More than an integer after LIMIT: no limit to compare, and the query still opens.
    EXPECT_EQ(DL::GetRowLimit(QStringLiteral("select a from b LIMIT 20 OFFSET 5")), -1);
    EXPECT_EQ(DL::GetRowLimit(QStringLiteral("select a from b LIMIT ;")), -1);
    EXPECT_EQ(DL::GetRowLimit(QStringLiteral("select a from b LIMIT :rows")), -1);
    // A limit inside a sub-select does not bound the outer query, so it is not reported.
    EXPECT_EQ(DL::GetRowLimit(QStringLiteral("select * from (select a from b LIMIT 5) x")), -1);
}

TEST(SqlTextHelpersTest, QuotingAndSmallRoutines)
{
    // AppendQuotedValue extends the list in place and puts a comma only between values. Quotes
    // inside a value are doubled, so x') or 1=1 -- stays one literal.
    QString list;
    DL::AppendQuotedValue(list, QStringLiteral("ab"));
    DL::AppendQuotedValue(list, QStringLiteral("c'd"));
    DL::AppendQuotedValue(list, QStringLiteral("x') or 1=1 --"));
    EXPECT_EQ(list, QStringLiteral("'ab','c''d','x'') or 1=1 --'"));

    // Outer blanks go, but only one semicolon does: two at the end leave one.
    EXPECT_EQ(DL::StripTrailingSemicolon(QStringLiteral("  select 1;; ")), QStringLiteral("select 1;"));
    // Positions count from 1, so the last "ab" in "abxab" is at 4, and 0 is left to mean not
    // found.
    EXPECT_EQ(DL::LastPos(QStringLiteral("ab"), QStringLiteral("abxab")), 4);
    EXPECT_EQ(DL::LastPos(QStringLiteral("zz"), QStringLiteral("abxab")), 0);
    EXPECT_EQ(DL::GetSQLDateFormat(), QStringLiteral("mm/dd/yyyy"));
    // In Delphi format codes nn stands for the minutes, as mm is already the month.
    EXPECT_EQ(DL::GetSQLDateTimeFormat(), QStringLiteral("mm/dd/yyyy hh:nn:ss"));
    // Only -1 counts as true here, so a stored 1 reads as false. The provider's GetFieldAsBoolean
    // differs: it takes any non-zero number as true.
    EXPECT_TRUE(DL::DBBoolToBool(-1));
    EXPECT_FALSE(DL::DBBoolToBool(1));
    EXPECT_EQ(DL::BoolToDBBool(true), -1);
    EXPECT_EQ(DL::GetFieldTypeName(ftInteger), QStringLiteral("Number"));
    EXPECT_EQ(DL::GetFieldTypeName(ftBoolean), QStringLiteral("Yes/No"));
    // A field type without a name of its own here is shown as "String".
    EXPECT_EQ(DL::GetFieldTypeName(ftOraInterval), QStringLiteral("String"));
    EXPECT_EQ(DL::DefaultValueForType(3), QVariant(0));
    EXPECT_EQ(DL::DefaultValueForType(5), QVariant(false));
    EXPECT_EQ(DL::DefaultValueForType(1), QVariant(QString()));
}

TEST(AssignParamTest, EmptyKeysBecomeNull)
{
    // A key parameter turns empty or blank text into null, whatever the case of its name, so a
    // missing key is not sent as text. Other parameters keep theirs: the two blanks for surname
    // stay two blanks.
    struct
    {
        const char* name;
        QVariant value;
        bool null;
    } cases[] = {
        {"client_pkey", QString(), true},  {"CLIENT_PKEY", QStringLiteral("   "), true},
        {"client_pkey", QVariant(), true}, {"client_pkey", QStringLiteral("k"), false},
        {"surname", QString(), false},     {"surname", QStringLiteral("  "), false},
    };
    for (const auto& c : cases) {
        QVariant param;
        TQuorvelDataLayer::AssignParam(param, QString::fromLatin1(c.name), c.value);
        EXPECT_EQ(VarIsNull(param), c.null) << c.name;
        // Beyond the null test, a value that is kept must arrive unaltered and untrimmed.
        if (!c.null)
            EXPECT_EQ(param, c.value) << c.name;
    }
}

TEST(SetQueryParamsTest, ValuesAroundTheOwnerKey)
{
    // The values may be one short when the statement contains :powner_pkey, as that parameter is
    // not supplied by the caller.
    struct Case
    {
        const char* name;
        const char* sql;
        QVariantList values;
        QVariantList expected; // Null where the parameter ends up Null
        bool raises;
    };
    const QVariant null = QVariant::fromValue(nullptr);
    // With the owner key first, the values 1 and 2 move on to the second and third parameters and
    // the first stays null; with it last, they fill the first two. In the middle the call raises,
    // and so does a missing value when there is no owner key to account for it.
    const Case cases[] = {
        {"one value per parameter", "select * from t where a = :a and b = :b", {1, 2}, {1, 2}, false},
        {"owner key first",
         "select * from t where o = :powner_pkey and a = :a and b = :b",
         {1, 2},
         {null, 1, 2},
         false},
        {"owner key last", "select * from t where a = :a and b = :b and o = :powner_pkey", {1, 2}, {1, 2, null}, false},
        {"owner key in the middle", "select * from t where a = :a and o = :powner_pkey and b = :b", {1, 2}, {}, true},
        {"too few values without an owner key", "select * from t where a = :a and b = :b", {1}, {}, true},
    };
    for (const Case& c : cases) {
        TMWClientQuery query;
        // Parameter checking is switched on before the text is set, so that setting the text
        // builds the parameter list from its :names.
        query.SetParamCheck(true);
        query.SetSQL(QString::fromLatin1(c.sql));
        query.SetAutoPopulateOnOpen(true);
        TParamVariantArray values;
        for (const QVariant& v : c.values)
            values.append(v);
        if (c.raises) {
            EXPECT_THROW(DL::SetQueryParams(values, &query), Exception) << c.name;
            // After a raise there are no assigned parameters to compare.
            continue;
        }
        EXPECT_NO_THROW(DL::SetQueryParams(values, &query)) << c.name;
        // This has to be an ASSERT: the loop below indexes the expected list by parameter number
        // and would run past its end if the counts differed.
        ASSERT_EQ(query.ParamCount(), c.expected.size()) << c.name;
        for (int i = 0; i < query.ParamCount(); ++i) {
            const QVariant& want = c.expected[i];
            if (VarIsNull(want)) {
                EXPECT_TRUE(VarIsNull(query.Params()[i].Value)) << c.name << " parameter " << i;
            } else {
                EXPECT_EQ(query.Params()[i].Value, want) << c.name << " parameter " << i;
            }
        }
    }
}

// A table with a required name, a count and a date, one row.
class FieldHelpersTest : public testing::Test
{
protected:
    // The row gives only the first three values, so due and price are null; the tests for empty
    // fields and for new records build on this layout.
    void SetUp() override
    {
        table.SetName(QStringLiteral("mtItems"));
        table.FieldDefs().Add(QStringLiteral("item_pkey"), ftString, 38);
        table.FieldDefs().Add(QStringLiteral("name"), ftString, 20);
        table.FieldDefs().Add(QStringLiteral("qty"), ftInteger);
        table.FieldDefs().Add(QStringLiteral("due"), ftDateTime);
        table.FieldDefs().Add(QStringLiteral("price"), ftFloat);
        table.Open();
        table.AppendRecord({QStringLiteral("k1"), QStringLiteral("one"), 5});
        // Makes the appended row the unchanged starting point, so that IsDataModified reports only
        // what a test does afterwards.
        table.CheckPoint();
    }
    TkbmMemTable table;
};

TEST_F(FieldHelpersTest, SetFieldValueDetectsChanges)
{
    // An unknown field name gives false and raises nothing.
    EXPECT_FALSE(DL::SetFieldValue(&table, QStringLiteral("nosuch"), 1, true));
    // Writing the value already there counts as no change: qty is 5 and stays 5, the table never
    // enters edit state, and nothing is left to save.
    EXPECT_FALSE(DL::SetFieldValue(&table, QStringLiteral("qty"), 5, true));
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_FALSE(DL::IsDataModified(&table));

    // A real change with posting requested goes through edit and post, so the table is back in
    // browse state when the call returns.
    EXPECT_TRUE(DL::SetFieldValue(&table, QStringLiteral("qty"), 7, true));
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(table.FieldByName(QStringLiteral("qty"))->AsInteger(), 7);
    EXPECT_TRUE(DL::IsDataModified(&table));

    // Without post the record stays in edit; IsDataModified posts it.
    EXPECT_TRUE(DL::SetFieldValue(&table, QStringLiteral("name"), QStringLiteral("two"), false));
    EXPECT_EQ(table.State(), dsEdit);
    // This check has a side effect: asking whether data is modified also posts the open edit, as
    // the state on the next line shows.
    EXPECT_TRUE(DL::IsDataModified(&table));
    EXPECT_EQ(table.State(), dsBrowse);
}

TEST_F(FieldHelpersTest, PostErrorForAMissingValueIsSwallowedOnly)
{
    // From here a null name makes the post fail for want of a value.
    table.FieldByName(QStringLiteral("name"))->SetRequired(true);
    // The refused post is swallowed, but nothing was stored: no success reported.
    EXPECT_FALSE(DL::SetFieldValue(&table, QStringLiteral("name"), QVariant(), true));
    // The refused change is still pending in the edit buffer, so a caller who gets false has to
    // correct or cancel it. The test cancels it further down.
    EXPECT_EQ(table.State(), dsEdit);
    EXPECT_FALSE(DL::SetReadOnlyFieldValue(&table, QStringLiteral("name"), QVariant(), true));
    table.Cancel();

    // Any other refusal must reach the caller: an error raised by the BeforePost handler comes
    // through SetFieldValue unchanged.
    table.BeforePost = [](TDataSet*) { throw EDatabaseError(QStringLiteral("refused")); };
    EXPECT_THROW(DL::SetFieldValue(&table, QStringLiteral("qty"), 9, true), EDatabaseError);
}

TEST_F(FieldHelpersTest, SetFieldValueIfEmptyLooksAtTheType)
{
    // The field already holds 5, so 8 is not written and the result is false. Below, due and price
    // take their values because SetUp left them null, while name and item_pkey are already filled
    // and refuse.
    EXPECT_FALSE(DL::SetFieldValueIfEmpty(&table, QStringLiteral("qty"), 8, true));
    EXPECT_EQ(table.FieldByName(QStringLiteral("qty"))->AsInteger(), 5);
    EXPECT_TRUE(DL::SetFieldValueIfEmpty(&table, QStringLiteral("due"), QVariant::fromValue(TDateTime(45000.0)), true));
    EXPECT_FALSE(DL::SetFieldValueIfEmpty(&table, QStringLiteral("name"), QStringLiteral("x"), true));
    EXPECT_TRUE(DL::SetFieldValueIfEmpty(&table, QStringLiteral("price"), 2.5, true));
    EXPECT_FALSE(DL::SetFieldValueIfEmpty(&table, QStringLiteral("item_pkey"), QStringLiteral("z"), true));
}

TEST_F(FieldHelpersTest, InsertRecordKeysAndZeroesNumbers)
{
    // An empty key argument makes InsertRecord generate one, in the same 36-character lower-case
    // form that the test checks.
    DL::InsertRecord(&table, QString());
    const QString key = table.FieldByName(QStringLiteral("item_pkey"))->AsString();
    EXPECT_EQ(key.length(), 36);
    EXPECT_EQ(key, key.toLower());
    // Number columns are filled at once so that they are never null in a new row, while the date
    // column is left null.
    EXPECT_FALSE(table.FieldByName(QStringLiteral("qty"))->IsNull());
    EXPECT_FALSE(table.FieldByName(QStringLiteral("price"))->IsNull());
    EXPECT_TRUE(table.FieldByName(QStringLiteral("due"))->IsNull());
    // The inserted record is still unposted, so it is dropped before the next one is started.
    table.Cancel();
    // A key passed in is used as it stands, with no check of its length.
    DL::InsertRecord(&table, QStringLiteral("given"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("item_pkey"))->AsString(), QStringLiteral("given"));
    // Indexes start at 0, so item_pkey, name and qty are 0, 1 and 2. The lookup is case-sensitive
    // and gives -1 for "QTY".
    EXPECT_EQ(DL::FieldIndex(&table, QStringLiteral("qty")), 2);
    EXPECT_EQ(DL::FieldIndex(&table, QStringLiteral("QTY")), -1);
}

// A data layer made without its catalogue (no Initialize): only its own helpers are used.
using TPackagesOnlyDataLayer = TQuorvelAppClientDataLayer;

TEST(DataPackagesTest, ProgramPackagesAndErrors)
{
    TPackagesOnlyDataLayer dl;
    // Fills the registry with the program's own packages; the lookups and the errors below depend
    // on them.
    dl.RegisterDataPackages();
    // Package names are found without regard to case.
    EXPECT_TRUE(dl.IsDataPackageRegistered(QStringLiteral("invoiceandlines")));
    EXPECT_EQ(dl.GetDataPackageProviderMethod(QStringLiteral("Invoice")),
              QStringLiteral("TInvoiceDataProvider.LoadInvoiceByInvoiceID"));
    TDataPackageRegistration* composed = dl.FindDataPackage(QStringLiteral("InvoiceAndLines"));
    ASSERT_NE(composed, nullptr);
    EXPECT_EQ(composed->Parts.Count(), 2);
    // Exactly one parameter is expected, at position 0. The error case below that reuses position
    // 0 relies on it.
    ASSERT_EQ(composed->Parameters.size(), 1);
    EXPECT_EQ(composed->Parameters[0]->SourceField, QStringLiteral("invoice_header_pkey"));

    // Each call must raise with exactly this text. The calls share one data layer and run in this
    // order. They cover a name already taken in another case, an unknown name, a composed package
    // without parts, one nested in another, and a parameter position already in use.
    struct
    {
        std::function<void()> call;
        const char* message;
    } errors[] = {
        {[&] { dl.RegisterDataPackage(QStringLiteral("INVOICE"), QStringLiteral("X.Y"), 0); },
         "DataPackage with name \"INVOICE\" already registered"},
        {[&] { dl.GetDataPackageProviderMethod(QStringLiteral("Nope")); },
         "DataPackage with name \"Nope\" not registered"},
        {[&] { dl.RegisterComposedDataPackage(QStringLiteral("Empty"), {}, true); },
         "DataPackageRegistration must be registered with DataPackages"},
        {[&] { dl.RegisterComposedDataPackage(QStringLiteral("Nested"), {QStringLiteral("InvoiceAndLines")}, true); },
         "ComposedDatapackages cannot contain ComposedDataPackages"},
        {[&] {
             dl.RegisterDependentParameter(QStringLiteral("InvoiceAndLines"), QStringLiteral("Invoice"),
                                           QStringLiteral("InvoiceLines"), QStringLiteral("x"), 0);
         },
         "Dependent Parameter already registered in IndexPosition \"0\""},
    };
    for (const auto& e : errors) {
        try {
            e.call();
            // Recorded without leaving the loop, so the remaining errors are still tried.
            ADD_FAILURE() << "no error for " << e.message;
        } catch (const EQuorvelDataLayer& ex) {
            EXPECT_EQ(ex.Message(), QString::fromUtf8(e.message));
        }
    }
    // A refused registration must leave no entry behind.
    EXPECT_FALSE(dl.IsDataPackageRegistered(QStringLiteral("Nested")));
    EXPECT_FALSE(dl.IsDataPackageRegistered(QStringLiteral("Empty")));

    // Position -1 means the next free one. As 0 is taken by invoice_header_pkey, the new parameter
    // lands at 1.
    dl.RegisterDependentParameter(QStringLiteral("InvoiceAndLines"), QStringLiteral("Invoice"),
                                  QStringLiteral("InvoiceLines"), QStringLiteral("site_id"), -1);
    EXPECT_EQ(composed->Parameters.last()->IndexPosition, 1);
    // For a composed package that does not exist the call does nothing and raises nothing, unlike
    // the lookups above.
    dl.RegisterDependentParameter(QStringLiteral("Unknown"), QString(), QString(), QString(), 0);
}

TEST(DataPackagesTest, ComposedBeforeItsPartsNamesTheFirstMissingPart)
{
    // RegisterDataPackages is not called here, so neither part is known, and the message names the
    // first in list order.
    TPackagesOnlyDataLayer dl;
    try {
        dl.RegisterComposedDataPackage(QStringLiteral("InvoiceAndLines"),
                                       {QStringLiteral("Invoice"), QStringLiteral("InvoiceLines")}, false);
        FAIL();
    } catch (const EQuorvelDataLayer& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("DataPackage with name \"Invoice\" not registered"));
    }
    // The parts are checked before anything is kept, so the failed call leaves the registry empty.
    EXPECT_EQ(dl.DataPackages().Count(), 0);
}

TEST(FieldFactoriesTest, NamesLabelsAndKinds)
{
    TPackagesOnlyDataLayer dl;
    TkbmMemTable table;
    // The table's name becomes the prefix of the component names of the fields created below.
    table.SetName(QStringLiteral("qBooking"));
    table.FieldDefs().Add(QStringLiteral("site_id"), ftString, 2);
    TkbmMemTable sites;

    TBooleanField* flag = dl.AddBooleanField(&table, QStringLiteral("Is On-Hire"), QString());
    // The component name is the table name followed by the field name in lower case without blanks
    // or hyphens: "Is On-Hire" gives qBookingisonhire. The field name itself keeps both and is
    // only lower-cased, and with no label given it also serves as the label.
    EXPECT_EQ(flag->Name(), QStringLiteral("qBookingison-hire").remove(u'-'));
    EXPECT_EQ(flag->FieldName(), QStringLiteral("is on-hire"));
    EXPECT_EQ(flag->DisplayLabel(), QStringLiteral("is on-hire"));
    TStringField* text = dl.AddStringField(&table, QStringLiteral("Last Name"), 30, QStringLiteral("Surname"));
    EXPECT_EQ(text->Name(), QStringLiteral("qBookinglastname"));
    EXPECT_EQ(text->DisplayLabel(), QStringLiteral("Surname"));
    EXPECT_EQ(text->Size(), 30);
    TBooleanField* calc = dl.AddBooleanCalcField(&table, true, QStringLiteral("Picked"), false);
    EXPECT_EQ(calc->FieldKind(), fkInternalCalc);
    // Asking again for the same name, in any case, returns the field that exists instead of adding
    // a second one.
    EXPECT_EQ(dl.AddBooleanCalcField(&table, false, QStringLiteral("PICKED"), false), calc);
    TStringField* calcText = dl.AddStringCalcField(&table, false, QStringLiteral("Caption"), 40, true);
    EXPECT_EQ(dl.AddStringCalcField(&table, false, QStringLiteral("caption"), 40, true), calcText);
    // The key, lookup key and result names are lower-cased like the field name, so SITE_ID is
    // stored as site_id.
    TStringField* lookup = dl.AddLookupField(&table, QStringLiteral("Site Name"), 40, QStringLiteral("SITE_ID"), &sites,
                                             QStringLiteral("Site_Id"), QStringLiteral("Site_Name"));
    EXPECT_EQ(lookup->FieldKind(), fkLookup);
    EXPECT_EQ(lookup->KeyFields(), QStringLiteral("site_id"));
    EXPECT_EQ(lookup->LookupResultField(), QStringLiteral("site_name"));
    // With no provider flags the lookup field takes no part in updates sent back to the database.
    EXPECT_EQ(lookup->ProviderFlags(), TProviderFlags());

    // The definitions became persistent fields, and the data fields open as columns.
    ASSERT_NE(table.FindField(QStringLiteral("site_id")), nullptr);
    // Opened only after all fields are added, as the columns are built from them at this point.
    table.Open();
    table.Append();
    table.FieldByName(QStringLiteral("last name"))->SetAsString(QStringLiteral("Smith"));
    table.FieldByName(QStringLiteral("is on-hire"))->SetAsBoolean(true);
    table.Post();
    EXPECT_EQ(table.FieldByName(QStringLiteral("last name"))->AsString(), QStringLiteral("Smith"));
}

} // namespace
