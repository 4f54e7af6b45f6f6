/*
 * Runs the client data layer against a real server object in the same process, so a call passes
 * from the data layer through its service helper and proxy to the server and its database, and
 * comes back as rows or an exception. The fixture builds a new database, server and data layer for
 * each test; most tests then seed five items and check opening, batch opening, row limits,
 * resolving and service calls. Pending edits live in the client datasets until a resolve sends
 * them, which is why stored rows are counted with separate queries. The data layer is a single
 * global object, so tests that replace it or the registered proxy class must respect the order of
 * setup.
 */
#include "CommonTestSupport.h"
#include "InProcessAppClient.h"
#include "TestDatabases.h"

#include "AppServer/AppServer.h"
#include "Common/qmExceptions.h"
#include "Common/uOpenQueriesServiceHelper.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelAppClientDataLayer.h"
#include "Common/uQuorvelAppClientServiceHelperProxy.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwClientTransport.h"
#include "middleware/mwConnectionPool.h"
#include "middleware/mwExceptions.h"
#include "middleware/mwPooledSimpleClient.h"
#include "vcl/Variants.h"

#include <QPointer>

#include <memory>

namespace {

// A started server on a fresh database, reached in process, with the client's data layer
// and proxy class registered on its connection.
class AppClientDataLayerTest : public testing::TestWithParam<TSqlBackend>
{
protected:
    // The order matters: the application needs the URL of an existing database, and the data layer
    // opens its catalogue through the application's connection, so it is fetched last.
    void SetUp() override
    {
        m_db = std::make_unique<TTestDatabase>(GetParam());
        QV_REQUIRE_DATABASE(*m_db);
        ResetFramework();
        m_app = std::make_unique<TInProcessAppClient>(m_db->UrlText());
        dl = QuorvelDataLayer();
    }

    // Client and server go first, while the database they use still exists; m_db is destroyed
    // later with the fixture.
    void TearDown() override { m_app.reset(); }

    // The query is created without an owner, so the returned pointer is what frees it. An empty
    // name gives a query without catalogue text, which the tests fill through SetSQL.
    std::unique_ptr<TMWClientQuery> Query(const QString& name)
    {
        return std::unique_ptr<TMWClientQuery>(dl->CreateQuery(nullptr, name));
    }

    // Adds one row on the client only; nothing reaches the database until the dataset is resolved.
    // The dataset must already be open.
    void AppendItem(TDataSet& q, const QString& key, const QString& category, int quantity,
                    const QString& owner = QString())
    {
        q.Append();
        q.FieldByName(QStringLiteral("item_pkey"))->SetAsString(key);
        q.FieldByName(QStringLiteral("Item Name"))->SetAsString(QStringLiteral("Item ") + key);
        q.FieldByName(QStringLiteral("category"))->SetAsString(category);
        q.FieldByName(QStringLiteral("quantity"))->SetAsInteger(quantity);
        // Without an owner the field is not touched at all, so it stays unset instead of holding
        // an empty string.
        if (!owner.isEmpty())
            q.FieldByName(QStringLiteral("owner_pkey"))->SetAsString(owner);
        q.Post();
    }

    // Five items: A1..A3 in category A (quantities 1..3, A1 owned by o1), B1 and B2 in B.
    void SeedItems()
    {
        // The rows are entered through an ordinary client query and sent with one resolve, so
        // seeding relies on the same path that the resolve tests examine.
        auto q = Query(QStringLiteral("demo_items"));
        dl->OpenQuery(q.get(), {}, true, rlkFromComment);
        AppendItem(*q, QStringLiteral("a1"), QStringLiteral("A"), 1, QStringLiteral("o1"));
        AppendItem(*q, QStringLiteral("a2"), QStringLiteral("A"), 2);
        AppendItem(*q, QStringLiteral("a3"), QStringLiteral("A"), 3);
        AppendItem(*q, QStringLiteral("b1"), QStringLiteral("B"), 1);
        AppendItem(*q, QStringLiteral("b2"), QStringLiteral("B"), 2);
        // A fatal check inside a helper leaves only the helper; the calling test is marked as
        // failed but runs on.
        ASSERT_TRUE(dl->ResolveDatasets({q.get()}));
    }

    // Asks the database through a query of its own, so rows still pending in another dataset are
    // not counted.
    int CountRows(const QString& table)
    {
        auto q = Query(QString());
        q->SetSQL(QStringLiteral("select count(*) as n from ") + table);
        dl->OpenQuery(q.get(), {}, true, rlkFromComment);
        return q->FieldByName(QStringLiteral("n"))->AsInteger();
    }

    // Reads the keys in the order the rows arrive and leaves the dataset at its end, so a caller
    // needing the current row has to move back first.
    static QStringList Keys(TDataSet& q)
    {
        QStringList keys;
        for (q.First(); !q.Eof(); q.Next())
            keys << q.FieldByName(QStringLiteral("item_pkey"))->AsString();
        return keys;
    }

    std::unique_ptr<TTestDatabase> m_db;
    std::unique_ptr<TInProcessAppClient> m_app;
    // Not owned here: it points to the global data layer. A test that frees that object has to
    // fetch the pointer again.
    TQuorvelDataLayer* dl = nullptr;
};

// The cases that need the resolver on every backend; the rest run on SQLite.
class AppClientDataLayerSQLiteTest : public AppClientDataLayerTest
{};

// Follows a catalogue query from its name to its rows: table and key come from the catalogue,
// given values are placed on the parameters, and the row limit may be written into the statement.
TEST_P(AppClientDataLayerSQLiteTest, CatalogueQueryWithParametersAndEachRowLimitKind)
{
    SeedItems();
    auto byOwner = Query(QStringLiteral("tdemoitem.loadbyownerandcategory")); // any case
    EXPECT_EQ(byOwner->TableName(), QStringLiteral("demo_items"));
    EXPECT_EQ(byOwner->KeyFields(), QStringLiteral("item_pkey"));
    ASSERT_EQ(byOwner->ParamCount(), 3);
    // Two values for three parameters fill the last two, and the first stays null, which leaves
    // the owner unrestricted. Quantity 2 acts as a lower bound: a2 and a3 have 2 and 3, while a1
    // has 1 and drops out.
    EXPECT_FALSE(dl->OpenQuery(byOwner.get(), {QStringLiteral("A"), 2}, true, rlkFromComment));
    EXPECT_TRUE(VarIsNull(byOwner->Params()[0].Value)); // powner_pkey
    EXPECT_EQ(Keys(*byOwner), (QStringList{QStringLiteral("a2"), QStringLiteral("a3")}));
    // All values given: the owner restricts too.
    dl->OpenQuery(byOwner.get(), {QStringLiteral("o1"), QStringLiteral("A"), 0}, true, rlkFromComment);
    EXPECT_EQ(Keys(*byOwner), QStringList{QStringLiteral("a1")});

    // Only kind 1 cuts the five seeded rows down to two, the number in the leading comment. A
    // count of 5 for the others means that their limit did not remove anything.
    struct
    {
        int kind;
        int rows;
    } kinds[] = {{1, 2}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {7, 5}};
    for (const auto& k : kinds) {
        // A new query for each kind, because opening rewrites the statement text and a second
        // opening would start from the changed text.
        auto top = Query(QStringLiteral("TDemoItem.LoadTop"));
        dl->OpenQuery(top.get(), {}, true, k.kind);
        EXPECT_EQ(top->RecordCount(), k.rows) << "kind " << k.kind;
        EXPECT_TRUE(top->SQL().startsWith(QLatin1String("/* 2 */select top "))) << top->SQL().toStdString();
    }
    auto distinct = Query(QStringLiteral("TDemoItem.LoadDistinctCategories"));
    dl->OpenQuery(distinct.get(), {}, true, rlkFromComment);
    // The limit has to go behind the word "distinct" to keep the statement valid. The seeded items
    // have exactly two categories, A and B, so both fit.
    EXPECT_TRUE(distinct->SQL().startsWith(QLatin1String("/*2*/select distinct top 2 ")));
    EXPECT_EQ(distinct->RecordCount(), 2);

    // Without a leading comment the stored text is left as it is.
    auto plain = Query(QStringLiteral("demo_items"));
    const QString before = plain->SQL();
    dl->OpenQuery(plain.get(), {}, true, rlkFromComment);
    EXPECT_EQ(plain->SQL(), before);
    EXPECT_EQ(plain->RecordCount(), 5);

    // Values that cannot be placed are refused rather than dropped.
    EXPECT_THROW(dl->OpenQuery(plain.get(), {1}, true, rlkFromComment), Exception);
    auto owned = Query(QStringLiteral("demo_items_by_owner"));
    // An empty list for a query that needs a value. The partial list above was accepted with a
    // null in front, but giving nothing at all is an error.
    EXPECT_THROW(dl->OpenQuery(owned.get(), {}, true, rlkFromComment), Exception);
}

// Covers looking up stored text by name, the error for an unknown name, and reusing a query object
// the caller already has.
TEST_P(AppClientDataLayerSQLiteTest, CatalogueLookUps)
{
    EXPECT_EQ(
        dl->GetQueryText(QStringLiteral("TDemoItem.LoadUnfinished")),
        QStringLiteral("select * from demo_items where item_pkey = :item_pkey and current_timestamp > start_date"));
    // Caught by hand because the message has to name the missing query, which EXPECT_THROW alone
    // cannot check.
    try {
        dl->GetQueryText(QStringLiteral("No.Such"));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot find query 'No.Such'"));
    }
    TMWClientQuery q;
    EXPECT_THROW(dl->PrepareQuery(&q, QStringLiteral("No.Such"), QString()), Exception);

    // CreateQuery with an existing query reconfigures and re-prepares it.
    auto existing = std::make_unique<TMWClientQuery>();
    // This text must not survive: after the call the object carries the catalogue's table name and
    // its one parameter. The same pointer comes back, so the unique_ptr here remains the owner.
    existing->SetSQL(QStringLiteral("select 1"));
    EXPECT_EQ(dl->CreateQuery(nullptr, QStringLiteral("demo_lines_by_item"), existing.get()), existing.get());
    EXPECT_EQ(existing->Client(), &m_app->Client());
    EXPECT_EQ(existing->TableName(), QStringLiteral("demo_lines"));
    EXPECT_EQ(existing->ParamCount(), 1);
    // This data layer does not offer a resolver object of its own; asking for one raises an
    // exception.
    EXPECT_THROW(dl->CreateAndConnectResolver(), Exception);
}

// The result of OpenQuery says whether the row count has reached the LIMIT written in the
// statement, which callers can take as a hint that more rows may exist.
TEST_P(AppClientDataLayerSQLiteTest, LimitRule)
{
    SeedItems();
    // Reached means equal to the limit, not proven to be cut off: category B has exactly two rows,
    // so LIMIT 2 reports true although nothing is missing, while LIMIT 3 reports false. The first
    // case also ends in a semicolon, which must not hide the limit.
    struct
    {
        const char* sql;
        bool reached;
    } cases[] = {
        {"select * from demo_items order by item_pkey LIMIT 2;", true},   // 2 of 5 rows
        {"select * from demo_items where category = 'B' LIMIT 3", false}, // 2 rows, limit 3
        {"select * from demo_items where category = 'B' LIMIT 2", true},
        {"select * from demo_items", false}, // no limit
    };
    for (const auto& c : cases) {
        auto q = Query(QString());
        q->SetSQL(QString::fromUtf8(c.sql));
        EXPECT_EQ(dl->OpenQuery(q.get(), {}, true, rlkFromComment), c.reached) << c.sql;
    }
    auto limited = Query(QStringLiteral("TDemoItem.LoadLimited"));
    EXPECT_TRUE(dl->OpenQuery(limited.get(), {}, true, rlkFromComment));
    EXPECT_EQ(limited->RecordCount(), 2);

    // A statement run with ExecQuery never reports a reached limit.
    auto update = Query(QString());
    update->SetSQL(QStringLiteral("update demo_items set quantity = :quantity where category = :category"));
    // Values are matched in parameter order, so 7 goes to quantity and "B" to category.
    EXPECT_FALSE(dl->ExecQuery(update.get(), {7, QStringLiteral("B")}, true, rlkFromComment));
    auto b = Query(QString());
    // Reading the rows back with a new query proves that the update ran, since the result of
    // ExecQuery says nothing about it.
    b->SetSQL(QStringLiteral("select * from demo_items where quantity = 7"));
    dl->OpenQuery(b.get(), {}, true, rlkFromComment);
    EXPECT_EQ(Keys(*b), (QStringList{QStringLiteral("b1"), QStringLiteral("b2")}));
}

// Covers both ways a value can enter a statement: quoted into a list in the text, and passed as a
// parameter.
TEST_P(AppClientDataLayerSQLiteTest, AQuoteInAValueDoesNotChangeTheStatement)
{
    SeedItems();
    QString list;
    TQuorvelDataLayer::AppendQuotedValue(list, QStringLiteral("B"));
    // Must remain one literal in the list. If its quote ended the literal, the "or" part would
    // match all five items instead of only b1 and b2.
    TQuorvelDataLayer::AppendQuotedValue(list, QStringLiteral("x') or ('1'='1"));
    auto q = Query(QString());
    // The third argument becomes a condition on the catalogue query, here category in the list
    // just built.
    dl->PrepareQuery(q.get(), QStringLiteral("demo_items"), QStringLiteral("category in (") + list + u')');
    dl->OpenQuery(q.get(), {}, true, rlkFromComment);
    EXPECT_EQ(Keys(*q), (QStringList{QStringLiteral("b1"), QStringLiteral("b2")}));

    auto byCategory = Query(QStringLiteral("TDemoItem.LoadByOwnerAndCategory"));
    // Again two values for three parameters, so this text is compared with category as a whole. No
    // item has such a category and the result is empty.
    dl->OpenQuery(byCategory.get(), {QStringLiteral("A' or '1'='1"), 0}, true, rlkFromComment);
    EXPECT_EQ(byCategory->RecordCount(), 0);
}

// Passes every call to the server and then empties the second dataset of a batch reply.
class TBlankSecondDatasetProxy : public TQuorvelAppClientServiceHelperProxy
{
public:
    using TQuorvelAppClientServiceHelperProxy::TQuorvelAppClientServiceHelperProxy;

protected:
    // The server's reply is a list whose element 2 holds the datasets, one for each query in the
    // batch. Nested lists are copies, so the changed list has to be written back into the reply.
    QVariant DoCall(const QString& s, const QString& v, const QString& f, const QVariantList& args) override
    {
        LastArgs = args;
        QVariantList reply = TQuorvelAppClientServiceHelperProxy::DoCall(s, v, f, args).toList();
        QVariantList datasets = reply.value(2).toList();
        // A batch of one has no second element and passes through unchanged.
        if (datasets.size() > 1)
            datasets[1] = QVariant();
        reply[2] = datasets;
        return reply;
    }

public:
    // Static because the framework creates the proxy from its registered class and the test never
    // holds the object. It keeps the arguments of the latest call only.
    static inline QVariantList LastArgs;
};

// Opens several queries in one server call, then repeats this with a doctored reply to show how
// results are matched to queries by position and which arguments are sent.
TEST_P(AppClientDataLayerSQLiteTest, BatchOpenLoadsEachQueryAndLeavesAnEmptyElementAlone)
{
    SeedItems();
    auto all = Query(QStringLiteral("demo_items"));
    auto owned = Query(QStringLiteral("demo_items_by_owner"));
    // OpenQueries takes no value lists, so parameters have to be set on each query beforehand.
    owned->ParamByName(QStringLiteral("owner_pkey")).Value = QStringLiteral("o1");
    auto lines = Query(QStringLiteral("demo_lines_by_item"));
    lines->ParamByName(QStringLiteral("item_pkey")).Value = QStringLiteral("a1");
    EXPECT_TRUE(dl->OpenQueries({all.get(), owned.get(), lines.get()}, true, rlkFromComment));
    EXPECT_EQ(all->RecordCount(), 5);
    EXPECT_EQ(Keys(*owned), QStringList{QStringLiteral("a1")});
    // No lines were seeded for a1. The query must still be open, just without rows.
    EXPECT_TRUE(lines->Active());
    EXPECT_EQ(lines->RecordCount(), 0);

    // Second round through a proxy that blanks the second element: that query keeps its rows.
    TOpenQueriesServiceHelper::FreeInstance();
    RegisterServiceHelperProxyClass(ServiceHelperProxyClassOf<TBlankSecondDatasetProxy>());
    // No item belongs to "nobody", so a real result would empty this query. Finding a1 afterwards
    // proves that the blank element was skipped and not loaded as an empty dataset.
    owned->ParamByName(QStringLiteral("owner_pkey")).Value = QStringLiteral("nobody");
    auto top = Query(QStringLiteral("TDemoItem.LoadTop"));
    // The position counts: the filtered query is second and so the one whose reply gets blanked,
    // while its neighbours must load normally.
    EXPECT_TRUE(dl->OpenQueries({top.get(), owned.get(), all.get()}, true, rlkFromComment));
    EXPECT_EQ(Keys(*owned), QStringList{QStringLiteral("a1")});
    EXPECT_EQ(top->RecordCount(), 5); // the batch open sends the text without the rewrite
    EXPECT_EQ(all->RecordCount(), 5);

    // The four arguments are the statement texts, the parameter values per query, the flag passed
    // as true, and the row limit kind, which has to travel as a byte and not as an int.
    const QVariantList& args = TBlankSecondDatasetProxy::LastArgs;
    ASSERT_EQ(args.size(), 4);
    EXPECT_EQ(args[0].toList().value(1).toString(), owned->SQL());
    EXPECT_TRUE(VarIsNull(args[1].toList().value(0))); // a query without parameters
    EXPECT_EQ(args[1].toList().value(1).toList(), QVariantList{QStringLiteral("nobody")});
    EXPECT_EQ(args[2], QVariant(true));
    EXPECT_EQ(args[3].metaType().id(), QMetaType::UChar);

    // The second item has no dataset to load into, so the whole request is refused.
    TDataSetItems items{{{}, all.get()}, {{}, nullptr}};
    EXPECT_THROW(dl->OpenDatasetItems(items, true, rlkFromComment), EQuorvelDataLayer);
    EXPECT_THROW(TOpenQueriesServiceHelper(), EQuorvelServiceHelper);
}

// Three datasets go to the server in one transaction. Failure of the last must undo the first two
// in the database and leave the client datasets ready for another try. Runs on each backend, as
// key errors come from the database.
TEST_P(AppClientDataLayerTest, AResolveOfThreeWhereTheThirdViolatesAKeyWritesNothing)
{
    auto items = Query(QStringLiteral("demo_items"));
    dl->OpenQuery(items.get(), {}, true, rlkFromComment);
    AppendItem(*items, QStringLiteral("i1"), QStringLiteral("A"), 1);
    auto lines = Query(QStringLiteral("demo_lines_by_item"));
    // The item i1 is still pending on the client, so no stored lines exist and this opens empty.
    dl->OpenQuery(lines.get(), {QStringLiteral("i1")}, true, rlkFromComment);
    lines->AppendRecord({QStringLiteral("l1"), QStringLiteral("i1"), 1});
    auto clash = Query(QStringLiteral("demo_items"));
    // The impossible condition gives the columns without any rows, so the client can accept a
    // second i1 and the clash appears only in the database.
    clash->SetSQL(QStringLiteral("select * from demo_items where 1 = 2"));
    dl->OpenQuery(clash.get(), {}, true, rlkFromComment);
    AppendItem(*clash, QStringLiteral("i1"), QStringLiteral("B"), 2);
    lines->First();
    // Remembers the current row to show that a failed resolve does not move the cursor.
    const TBookmark linesAt = lines->GetBookmark();

    try {
        // The order is parent, child, clash: i1 and its line are accepted first, then the second
        // i1 breaks the unique key and all three are rolled back.
        dl->ResolveDatasets({items.get(), lines.get(), clash.get()});
        FAIL() << "the transaction was accepted";
    } catch (const EQVException& e) {
        // What callers know the failure by, then the server's reason naming the field.
        EXPECT_EQ(e.Message().section(u'\n', 0, 0), QStringLiteral("Failed To Resolve Transaction"));
        EXPECT_EQ(e.Message().section(u'\n', 1),
                  QStringLiteral("The field \"item_pkey\" of \"demo_items\" must be unique: "
                                 "another record already has this value."));
    }
    EXPECT_EQ(CountRows(QStringLiteral("demo_items")), 0);
    EXPECT_EQ(CountRows(QStringLiteral("demo_lines")), 0);
    // The edits must still count as pending, otherwise the second resolve below would have nothing
    // to send.
    EXPECT_TRUE(items->HasChanges());
    EXPECT_TRUE(lines->HasChanges());
    EXPECT_EQ(lines->GetBookmark(), linesAt);

    // Without the clash both go in one transaction and count as resolved.
    EXPECT_TRUE(dl->ResolveDatasets({items.get(), lines.get(), Query(QStringLiteral("demo_items")).get()}));
    EXPECT_FALSE(items->HasChanges());
    EXPECT_EQ(CountRows(QStringLiteral("demo_items")), 1);
    EXPECT_EQ(CountRows(QStringLiteral("demo_lines")), 1);
    EXPECT_FALSE(dl->ResolveDatasets({items.get(), lines.get()})); // nothing changed: nothing sent

    // Deleting every row is a change too.
    lines->First();
    // The dataset is now empty but still has a deletion to send, so a row count of zero must not
    // be taken for "no changes".
    lines->Delete();
    EXPECT_TRUE(dl->ResolveDatasets({lines.get()}));
    EXPECT_EQ(CountRows(QStringLiteral("demo_lines")), 0);
}

// Covers what is refused while datasets are being collected and what is refused only when the
// collection is resolved.
TEST_P(AppClientDataLayerSQLiteTest, ResolveArrayChecks)
{
    auto items = Query(QStringLiteral("demo_items"));
    dl->OpenQuery(items.get(), {}, true, rlkFromComment);
    AppendItem(*items, QStringLiteral("k1"), QStringLiteral("A"), 1);
    TResolveArray array;
    EXPECT_TRUE(dl->AddToResolveArray(items.get(), array));
    try {
        dl->AddToResolveArray(items.get(), array);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("[] - QUERY ALREADY IN RESOLVE ARRAY !")));
    }
    // A second array, so that the check for a dataset added twice cannot hide the check for
    // mandatory fields.
    TResolveArray other;
    items->FieldByName(QStringLiteral("category"))->SetRequired(true);
    items->Edit();
    items->FieldByName(QStringLiteral("category"))->Clear();
    items->FieldByName(QStringLiteral("category"))->SetRequired(false); // let the post through
    items->Post();
    // Required again after the post, which leaves a stored null in a mandatory field. That state
    // has to be found when the dataset is added.
    items->FieldByName(QStringLiteral("category"))->SetRequired(true);
    try {
        dl->AddToResolveArray(items.get(), other);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field [category] is mandatory but is currently NUll !"));
    }
    // The first array still holds this dataset from before. Clearing the key now shows that key
    // fields are checked at resolve time and not only on adding.
    items->SetKeyFields(QString());
    try {
        dl->ResolveDatasetArray(array);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral(
                      "The table must have at least one key field defined to be able to resolve it back to the DB !"));
    }
    // An empty array is no error; it reports that nothing was resolved.
    EXPECT_FALSE(dl->ResolveDatasetArray({}));
}

// When a dataset has a transaction_no field, resolving adds that name to its key fields, and this
// must happen once however often the dataset is resolved.
TEST_P(AppClientDataLayerSQLiteTest, ATransactionNumberFieldJoinsTheKeyFieldsOnce)
{
    SeedItems();
    struct Case
    {
        const char* keys;
        const char* sent;
    };
    // The third case guards against a plain text search: "old_transaction_no" contains
    // "transaction_no" but is another field, so the name must still be added.
    const Case cases[] = {
        {"item_pkey", "item_pkey;transaction_no"},
        {"item_pkey;transaction_no", "item_pkey;transaction_no"},
        {"item_pkey;old_transaction_no", "item_pkey;old_transaction_no;transaction_no"},
    };
    for (const Case& c : cases) {
        auto q = Query(QString());
        // The alias gives the client dataset a transaction_no field although the table has no such
        // column.
        q->SetSQL(QStringLiteral("select item_pkey, quantity, quantity as transaction_no from demo_items"));
        dl->OpenQuery(q.get(), {}, true, rlkFromComment);
        // A query with free text knows neither table nor key, so both have to be set before it can
        // be resolved.
        dl->SetTableName(q.get(), QStringLiteral("demo_items"));
        dl->SetKeyFields(q.get(), QString::fromLatin1(c.keys));
        // The second round starts with the key text that the first one extended. The values 40 and
        // 41 differ, so each round has a real change to send.
        for (int round = 0; round < 2; ++round) {
            q->First();
            q->Edit();
            q->FieldByName(QStringLiteral("quantity"))->SetAsInteger(40 + round);
            q->Post();
            // demo_items has no such column: the server may refuse, the key text is what counts.
            try {
                dl->ResolveDatasetArray({q.get()});
            } catch (const Exception&) {}
            EXPECT_EQ(dl->GetKeyFields(q.get()), QString::fromLatin1(c.sent)) << c.keys << " round " << round;
        }
    }
}

// A dataset prepared in code, with its own definitions, a calculated field and a handler, has to
// keep these when rows arrive from a variant.
TEST_P(AppClientDataLayerSQLiteTest, LoadingADatasetVariantKeepsFieldsMadeByCode)
{
    SeedItems();
    auto source = Query(QStringLiteral("demo_items"));
    dl->OpenQuery(source.get(), {}, true, rlkFromComment);
    const QVariant data = source->SaveToVariant();

    TkbmMemTable target;
    target.FieldDefs().Add(QStringLiteral("item_pkey"), ftString, 36);
    target.FieldDefs().Add(QStringLiteral("category"), ftString, 30);
    dl->AddStringCalcField(&target, false, QStringLiteral("Caption"), 40, false);
    // Looked up as "caption" though it was added as "Caption"; field names are matched without
    // regard to case.
    target.OnCalcFields = [](TDataSet* ds) {
        ds->FieldByName(QStringLiteral("caption"))
            ->SetAsString(ds->FieldByName(QStringLiteral("category"))->AsString());
    };
    dl->LoadDatasetFromVariant(&target, data);
    EXPECT_EQ(target.RecordCount(), 5);
    // Loaded rows count as unchanged, so a later resolve would not send them back.
    EXPECT_FALSE(target.HasChanges());
    // The current row after loading is in category A, and the handler has copied that into the
    // calculated field.
    EXPECT_EQ(target.FieldByName(QStringLiteral("caption"))->AsString(), QStringLiteral("A"));
    dl->LoadDatasetFromVariant(&target, QVariant()); // nothing to load: unchanged
    EXPECT_EQ(target.RecordCount(), 5);
}

// The last argument decides how a dataset is judged: with logging only a changed one is added,
// without it being open is enough.
TEST_P(AppClientDataLayerSQLiteTest, AddChangedToResolveArrayLogsAndSkipsUnchanged)
{
    SeedItems();
    auto items = Query(QStringLiteral("demo_items"));
    // The log entry checked below starts with this name.
    items->SetName(QStringLiteral("qItems"));
    dl->OpenQuery(items.get(), {}, true, rlkFromComment);
    TResolveArray array;
    TLogCapture log;
    // Nothing has been edited yet, so the array must stay empty; the final comparison would show
    // an extra entry.
    EXPECT_FALSE(dl->AddChangedToResolveArray(items.get(), array, true));
    // The edit is not posted before the call, so an unfinished edit has to count as a change too.
    items->Edit();
    items->FieldByName(QStringLiteral("quantity"))->SetAsInteger(9);
    EXPECT_TRUE(dl->AddChangedToResolveArray(items.get(), array, true));
    EXPECT_TRUE(log.Messages(QStringLiteral("INFO")).contains(QStringLiteral("qItems : Edit")));
    // Without logging an open dataset goes in as it is; a closed one never does.
    auto unchanged = Query(QStringLiteral("demo_items"));
    EXPECT_FALSE(dl->AddChangedToResolveArray(unchanged.get(), array, false));
    dl->OpenQuery(unchanged.get(), {}, true, rlkFromComment);
    EXPECT_TRUE(dl->AddChangedToResolveArray(unchanged.get(), array, false));
    // Checks order as well as content: one entry for each successful call and none from the two
    // that returned false.
    EXPECT_EQ(array, (TResolveArray{items.get(), unchanged.get()}));
}

// Registers a handler on the in-process server and fetches through the client, so the name and
// parameters make the full trip.
TEST_P(AppClientDataLayerSQLiteTest, DataPackageFetchSendsNameAndParameterTable)
{
    QVariantList seen;
    m_app->Server().DataPackages().Register(
        QStringLiteral("Invoice"),
        [&](TServiceContext&, const QVariant& params) {
            // Parameters arrive as a variant holding a whole table, which the handler loads before
            // reading it. What it saw is kept in a local variable, possible because the server
            // runs in this process.
            TkbmMemTable table;
            table.LoadFromVariant(params);
            seen = {table.RecordCount(), table.FieldByName(QStringLiteral("invoice_id"))->AsString()};
            return QVariant(QStringLiteral("package"));
        },
        TServiceRight::AnyUser());
    TDataPackageRequest request;
    request.PackageName = QStringLiteral("Invoice");
    // Definitions first, then open, then the record: the row needs the field that opening creates
    // from its definition.
    request.Params->FieldDefs().Add(QStringLiteral("invoice_id"), ftString, 36);
    request.Params->Open();
    request.Params->AppendRecord({QStringLiteral("inv-1")});
    QVariant result;
    dl->FetchDataPackage(&request, result);
    EXPECT_EQ(result, QVariant(QStringLiteral("package")));
    EXPECT_EQ(seen, (QVariantList{1, QStringLiteral("inv-1")}));
}

// Only one data layer may exist, and a failed attempt to create it must not block a later one.
TEST_P(AppClientDataLayerSQLiteTest, SecondInstanceAndFailedCatalogue)
{
    try {
        TQuorvelAppClientDataLayer second;
        FAIL();
    } catch (const EQuorvelDataLayer& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TQuorvelDataLayer"));
    }
    // The refused second object must not have replaced or cleared the registered first one.
    EXPECT_EQ(QuorvelDataLayer(), dl);
    // From here until it is fetched again, dl must not be used.
    FreeQuorvelDataLayer();
    SetAppClientConnection(nullptr, nullptr); // no server: the catalogue cannot open
    EXPECT_THROW(QuorvelDataLayer(), EDatabaseError);
    // With the connection back the next request has to build a complete data layer, so the failed
    // attempt cannot have left a partial object behind.
    SetAppClientConnection(&m_app->Pool(), &m_app->Client());
    dl = QuorvelDataLayer();
    EXPECT_NE(dl, nullptr);
}

// --- service helpers

class TTestServiceHelper : public TQuorvelServiceHelper
{
public:
    using TQuorvelServiceHelper::TQuorvelServiceHelper;
};

// A helper makes its proxy from the registered class, keeps it for later calls and frees it at its
// own end. Wrong registrations show up as exceptions on first use.
TEST_P(AppClientDataLayerSQLiteTest, ServiceHelperProxy)
{
    // A QPointer turns null when its object is destroyed, so it can be checked after the helper's
    // block has ended.
    QPointer<TServiceHelperProxy> proxy;
    {
        TTestServiceHelper helper;
        const QVariant version = helper.Call(QStringLiteral("RetrieveServerVersion"), QString(), QString(), {});
        EXPECT_TRUE(version.isValid());
        proxy = helper.Proxy();
        ASSERT_NE(proxy, nullptr);
        EXPECT_NE(qobject_cast<TQuorvelAppClientServiceHelperProxy*>(proxy.data()), nullptr);
        // A second call has to reuse the proxy rather than make a new one.
        helper.Call(QStringLiteral("RetrieveServerVersion"), QString(), QString(), {});
        EXPECT_EQ(helper.Proxy(), proxy.data());
        EXPECT_EQ(helper.GetConnectionPool(), &m_app->Pool());
        // A service the server does not know comes back as a server error, not as an empty result.
        EXPECT_THROW(helper.Call(QStringLiteral("NoSuchService"), QString(), QString(), {}), EMWServerError);
    }
    EXPECT_TRUE(proxy.isNull()); // freed with its helper

    // No class at all and the plain base class are different mistakes, and each has its own
    // message.
    struct
    {
        TServiceHelperProxyClass cls;
        const char* message;
    } errors[] = {
        {{}, "No ServiceHelperProxyClass specified"},
        {ServiceHelperProxyClassOf<TServiceHelperProxy>(), "Incorrect ServiceHelperProxy registered for ServiceHelper"},
    };
    for (const auto& e : errors) {
        RegisterServiceHelperProxyClass(e.cls);
        // A new helper for each case, as it has no proxy yet and must turn to the class just
        // registered.
        TTestServiceHelper helper;
        try {
            helper.GetConnectionPool();
            FAIL() << e.message;
        } catch (const EqmServiceHelper& ex) {
            EXPECT_EQ(ex.Message(), QString::fromUtf8(e.message));
        }
    }
    // A proxy that knows no transport sends nothing.
    TTestServiceHelper helper;
    // Still uses the base class registered by the last round of the loop. Call gives back an
    // invalid variant here and does not throw, unlike GetConnectionPool above.
    EXPECT_FALSE(helper.Call(QStringLiteral("RetrieveServerVersion"), QString(), QString(), {}).isValid());
}

// Tests written for the base fixture run once per backend. The derived fixture is a suite of its
// own and does not repeat them; BackendName supplies the suffix of each test name.
INSTANTIATE_TEST_SUITE_P(Backends, AppClientDataLayerTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, AppClientDataLayerSQLiteTest, testing::Values(TSqlBackend::SQLite), BackendName);

} // namespace
