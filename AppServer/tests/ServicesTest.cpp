/*
 * Runs the application server end to end: a test client opens queries, posts rows locally and
 * sends them back through a resolver, and the tests then read the tables again to see what was
 * stored. Parameterised tests run once on SQLite and once on PostgreSQL, against a server held by
 * the fixture. Edits stay in the client's dataset until Resolve; CheckPoint then makes the current
 * values the originals that the next change is compared with. Later tests cover named services,
 * log-on tokens across sessions and servers, the limits on client SQL, the log-on throttle and
 * session expiry, where settable clocks replace real waiting.
 */
#include "ServerFixture.h"

#include "AppServer/FailureThrottle.h"
#include "AppServer/PortalUsers.h"
#include "AppServer/QueryService.h"
#include "contracts/QueryServiceContract.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Returns the query unopened, so a caller can still set parameters. The query keeps a pointer to
// the client, which must outlive it. Table name and key field are set whatever the SQL is, because
// the resolver needs them to know where changes go: with a custom SQL text the changes still aim
// at demo_items.
std::unique_ptr<TMWClientQuery> itemsQuery(
    TTestClient& c, const QString& sql = QStringLiteral("select * from demo_items order by item_pkey"))
{
    auto q = std::make_unique<TMWClientQuery>();
    q->SetClient(&c.Client);
    q->SetSQL(sql);
    q->SetTableName(QStringLiteral("demo_items"));
    q->SetKeyFields(QStringLiteral("item_pkey"));
    return q;
}

// Needs an open dataset and leaves the new row in it as a pending change; nothing is sent until a
// resolver runs. Columns not set here, such as notes, stay NULL, and later checks count on that.
// Price, date and stock flag are the same in every row, so tests tell rows apart by key, name and
// quantity.
void appendItem(TDataSet& q, const QString& key, const QString& name, int quantity)
{
    q.Append();
    q.FieldByName(QStringLiteral("item_pkey"))->SetAsString(key);
    q.FieldByName(QStringLiteral("Item Name"))->SetAsString(name);
    q.FieldByName(QStringLiteral("quantity"))->SetAsInteger(quantity);
    q.FieldByName(QStringLiteral("price"))->SetAsCurrency(Currency::FromRaw(123456));
    // The fraction .75 has an exact binary form, so the value can be compared with plain equality
    // after its trip through the database.
    q.FieldByName(QStringLiteral("start_date"))->SetAsDateTime(TDateTime(45293.75));
    q.FieldByName(QStringLiteral("in_stock"))->SetAsBoolean(true);
    q.Post();
}

// The table name is joined into the text because SQL takes no parameter in that place, so pass
// only literals. The count goes through the given client and so under its session's rights: for a
// session without a user the call throws instead of returning a number, which FenceTest uses.
int countRows(TTestClient& c, const QString& table)
{
    TMWClientQuery q;
    q.SetClient(&c.Client);
    q.SetSQL(QStringLiteral("select count(*) as n from ") + table);
    q.Open();
    return q.FieldByName(QStringLiteral("n"))->AsInteger();
}

} // namespace

TEST_P(ServerTest, RowsTravelWithTheirTypesAndResolveBack)
{
    auto c = NewClient();
    auto q = itemsQuery(*c);
    q->Open();
    // The table is still empty, but the open is needed: it brings the field definitions without
    // which no row could be appended.
    EXPECT_EQ(q->RecordCount(), 0);
    ASSERT_EQ(q->FieldCount(), 12);
    appendItem(*q, QStringLiteral("k1"), QStringLiteral("First"), 3);
    appendItem(*q, QStringLiteral("k2"), QStringLiteral("Second"), 4);
    TMWClientTransactionResolver resolver(&c->Client);
    ASSERT_TRUE(resolver.Resolve({q.get()}));
    // Resolve alone leaves the changes in the dataset. Without this call they would still be
    // pending and a further Resolve of q would send them again.
    q->CheckPoint();

    // A second query of the same text reads the stored rows with their types.
    auto again = itemsQuery(*c);
    again->Open();
    ASSERT_EQ(again->RecordCount(), 2);
    EXPECT_EQ(again->FieldByName(QStringLiteral("Item Name"))->AsString(), QStringLiteral("First"));
    EXPECT_EQ(again->FieldByName(QStringLiteral("price"))->DataType(), ftCurrency);
    EXPECT_EQ(again->FieldByName(QStringLiteral("price"))->AsCurrency(), Currency::FromRaw(123456));
    // Exact comparison is meant here: a date that took a detour through rounded text would show up
    // as a difference.
    EXPECT_EQ(again->FieldByName(QStringLiteral("start_date"))->AsDateTime().Value(), 45293.75);
    EXPECT_TRUE(again->FieldByName(QStringLiteral("in_stock"))->AsBoolean());
    EXPECT_TRUE(again->FieldByName(QStringLiteral("notes"))->IsNull());

    // Modify one row, delete the other.
    again->Edit();
    again->FieldByName(QStringLiteral("quantity"))->SetAsInteger(30);
    again->Post();
    // The rows come ordered by key, so the cursor stood on k1 for the edit and this step moves it
    // to k2, which is then deleted. Both changes travel in the one Resolve below.
    again->Next();
    again->Delete();
    ASSERT_TRUE(resolver.Resolve({again.get()}));
    auto check = itemsQuery(*c);
    check->Open();
    ASSERT_EQ(check->RecordCount(), 1);
    EXPECT_EQ(check->FieldByName(QStringLiteral("quantity"))->AsInteger(), 30);
}

// On SQLite an expression column is typed from the reply's values: the definitions of an
// empty reply, or of one whose values were of another type, must not spoil a later open.
TEST_P(ServerTest, AnExpressionColumnReadsWhateverTheRowsBefore)
{
    if (GetParam() != TSqlBackend::SQLite)
        GTEST_SKIP() << "only SQLite lets one column hold values of several types";
    auto c = NewClient();
    auto q = itemsQuery(*c);
    q->Open();
    appendItem(*q, QStringLiteral("k1"), QStringLiteral("First"), 3);
    appendItem(*q, QStringLiteral("k2"), QStringLiteral("Second"), 4);
    TMWClientTransactionResolver resolver(&c->Client);
    ASSERT_TRUE(resolver.Resolve({q.get()}));
    // The column has no declared type, and its value type depends on the row: k2 with quantity 4
    // gives the number 8, k1 with quantity 3 gives the text 'few'. The key is a parameter so that
    // the statement text stays the same for every case.
    const QString sql = QStringLiteral(
        "select item_pkey, case when quantity > 3 then quantity * 2 when quantity > 0 then 'few' end as doubled "
        "from demo_items where item_pkey = :key");
    // The order of the cases is the test: first an empty reply, then a number, then a text, then
    // the number again, so each open follows one whose values had another type or were missing.
    // Reordering or merging cases would lose one of these transitions.
    const struct
    {
        const char* Key;
        int Rows;
        const char* Doubled;
    } cases[] = {{"none", 0, ""}, {"k2", 1, "8"}, {"k1", 1, "few"}, {"k2", 1, "8"}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.Key);
        auto e = itemsQuery(*c, sql);
        e->ParamByName(QStringLiteral("key")).Value = QString::fromLatin1(tc.Key);
        ASSERT_NO_THROW(e->Open());
        ASSERT_EQ(e->RecordCount(), tc.Rows);
        // The number is compared as text too, so one check serves both value types. The empty
        // reply has no current row to read, hence the condition.
        if (tc.Rows > 0)
            EXPECT_EQ(e->FieldByName(QStringLiteral("doubled"))->AsString(), QString::fromLatin1(tc.Doubled));
    }
}

// The reply is read from the cursor value by value: texts of any script, empty texts, NULLs
// and, on SQLite, a value stored in a column of another type read back as the driver gives
// them, on the first row and on later ones alike.
TEST_P(ServerTest, EveryKindOfStoredValueReadsBackAsStored)
{
    const bool sqlite = GetParam() == TSqlBackend::SQLite;
    const struct
    {
        // One stored row and what reading it must give. A null Name or an invalid variant is
        // stored as NULL, while an empty but non-null Name is stored as an empty text; rows b and
        // c keep the two apart.
        const char* Key;
        QString Name; // "Item Name"
        QVariant Quantity;
        QVariant Weight;
        // What AsInteger must return, which is not always what was stored: 9.75 in row e reads as
        // 10, the text 'many' in row d as 0, and the NULL in row b as 0 as well.
        int ReadQuantity;
        double ReadWeight;
        bool Sqlite; // only SQLite stores a value of another type in a column
    } cases[] = {
        {"a", QStringLiteral("Zo\u00eb \u2013 \u6771\u4eac \U0001F697"), 7, 1.5, 7, 1.5, false},
        {"b", QString(), QVariant(), QVariant(), 0, 0, false},
        {"c", QStringLiteral(""), 0, 0.0, 0, 0, false},
        {"d", QStringLiteral("plain"), QStringLiteral("many"), QStringLiteral("12.5"), 0, 12.5, true},
        {"e", QStringLiteral("caf\u00e9"), 9.75, 3, 10, 3, true},
        {"f", QStringLiteral("last"), 1, 2.25, 1, 2.25, false},
    };
    // The rows go in by a plain insert with bound variants rather than through appendItem, whose
    // typed setters could not put the text 'many' into quantity. PostgreSQL skips rows d and e,
    // which it would not accept for these columns.
    for (const auto& tc : cases)
        if (sqlite || !tc.Sqlite)
            StoreAsEarlierVersion(
                *m_server,
                QStringLiteral(
                    "insert into demo_items (item_pkey, \"Item Name\", quantity, weight) values (?, ?, ?, ?)"),
                {QString::fromLatin1(tc.Key), tc.Name.isNull() ? QVariant() : QVariant(tc.Name), tc.Quantity,
                 tc.Weight});
    // the odd row first as well as later, where the cursor is read after its first row
    for (const QString& order : {QStringLiteral("item_pkey"), QStringLiteral("item_pkey desc")}) {
        SCOPED_TRACE(order.toStdString());
        auto c = NewClient();
        auto q = itemsQuery(*c, QStringLiteral("select * from demo_items order by ") + order);
        q->Open();
        for (const auto& tc : cases) {
            if (!sqlite && tc.Sqlite)
                continue;
            SCOPED_TRACE(tc.Key);
            // Rows are found by key and not by position, so the same checks hold for the ascending
            // and the descending order.
            ASSERT_TRUE(q->Locate(QStringLiteral("item_pkey"), QString::fromLatin1(tc.Key), {}));
            TField* name = q->FieldByName(QStringLiteral("Item Name"));
            // This check separates NULL from an empty text. The comparison of the strings below
            // cannot do it, since Qt treats a null QString and an empty one as equal.
            EXPECT_EQ(name->IsNull(), tc.Name.isNull());
            EXPECT_EQ(name->AsString(), tc.Name);
            EXPECT_EQ(q->FieldByName(QStringLiteral("quantity"))->IsNull(), !tc.Quantity.isValid());
            EXPECT_EQ(q->FieldByName(QStringLiteral("quantity"))->AsInteger(), tc.ReadQuantity);
            EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("weight"))->AsFloat(), tc.ReadWeight);
        }
    }
}

// Older clients send each change as an array of status, values and original values.
TEST_P(ServerTest, ChangesInTheArrayFormStillResolve)
{
    auto c = NewClient();
    auto q = itemsQuery(*c);
    q->Open();
    appendItem(*q, QStringLiteral("k1"), QStringLiteral("First"), 3);
    appendItem(*q, QStringLiteral("k2"), QStringLiteral("Second"), 4);
    // No CheckPoint is needed here, as q is not used again: the edits below start from a fresh
    // read in another dataset.
    ASSERT_TRUE(TMWClientTransactionResolver(&c->Client).Resolve({q.get()}));
    auto edit = itemsQuery(*c);
    edit->Open();
    edit->Edit();
    edit->FieldByName(QStringLiteral("quantity"))->SetAsInteger(30);
    edit->Post();
    edit->Next();
    edit->Delete();
    // Builds the argument of RESOLVE by hand: a list of datasets, here just one, each holding a
    // number, the table name, the key field, the field names and the changes. It only reads the
    // table, so the pending changes remain and can be sent in the other form too.
    auto asArrays = [&](const TkbmMemTable& table) {
        QVariantList names, changes;
        for (const QString& n : table.StoredFieldNames())
            names.append(n);
        // The inner list is wrapped in a QVariant on purpose. Appending a bare QVariantList to
        // another one adds its elements one by one, so status, values and original values would
        // end up loose among the changes instead of forming one entry.
        for (const TkbmChange& ch : table.GetChanges())
            changes.append(QVariant(QVariantList{int(ch.Status), QVariant(ch.Values), QVariant(ch.OriginalValues)}));
        return QVariantList{QVariant(QVariantList{0, QStringLiteral("demo_items"), QStringLiteral("item_pkey"),
                                                  QVariant(names), QVariant(changes)})};
    };
    // The request bypasses the resolver class, which would choose its own form for the changes. It
    // carries one update, k1 from 3 to 30, and one delete, k2.
    EXPECT_TRUE(c->Client
                    .Request(QStringLiteral("KBMMW_QUERY"), QStringLiteral("kbmMW_1.0"), QStringLiteral("RESOLVE"),
                             asArrays(*edit))
                    .toBool());
    auto check = itemsQuery(*c);
    check->Open();
    ASSERT_EQ(check->RecordCount(), 1);
    EXPECT_EQ(check->FieldByName(QStringLiteral("quantity"))->AsInteger(), 30);

    // A stale row is still refused in that form.
    check->Edit();
    // The staleness comes from sending one change twice. The first Resolve turns 30 into 31, but
    // without a CheckPoint the dataset still names 30 as the original, so the same change in array
    // form finds 31 in the table and must be refused.
    check->FieldByName(QStringLiteral("quantity"))->SetAsInteger(31);
    check->Post();
    ASSERT_TRUE(TMWClientTransactionResolver(&c->Client).Resolve({check.get()}));
    EXPECT_THROW(c->Client.Request(QStringLiteral("KBMMW_QUERY"), QStringLiteral("kbmMW_1.0"),
                                   QStringLiteral("RESOLVE"), asArrays(*check)),
                 EMWServerError);
}

// Checks that one Resolve call is one transaction across datasets: the first two could be written
// on their own, and only the third, repeating the key i1, must fail. It is passed last so that the
// failure has earlier work to undo.
TEST_P(ServerTest, AResolveOfThreeDatasetsWhereTheThirdViolatesAKeyWritesNothing)
{
    auto c = NewClient();
    auto items = itemsQuery(*c);
    items->Open();
    appendItem(*items, QStringLiteral("i1"), QStringLiteral("One"), 1);

    TMWClientQuery lines;
    lines.SetClient(&c->Client);
    lines.SetSQL(QStringLiteral("select * from demo_lines where item_pkey = :item_pkey"));
    lines.ParamByName(QStringLiteral("item_pkey")).Value = QStringLiteral("i1");
    lines.SetTableName(QStringLiteral("demo_lines"));
    lines.SetKeyFields(QStringLiteral("line_pkey"));
    lines.Open();
    // The values are given by position, so they must follow the column order of demo_lines: the
    // line's own key first, then the key of the item it belongs to.
    lines.AppendRecord({QStringLiteral("l1"), QStringLiteral("i1"), 1, QVariant::fromValue(Currency(5))});

    // The condition 1 = 2 gives a dataset with fields and no rows. Since it is separate from
    // items, nothing on the client notices the repeated i1, and the clash comes up only in the
    // database.
    auto clash = itemsQuery(*c, QStringLiteral("select * from demo_items where 1 = 2"));
    clash->Open();
    appendItem(*clash, QStringLiteral("i1"), QStringLiteral("Same key"), 2);

    TMWClientTransactionResolver resolver(&c->Client);
    EXPECT_THROW(resolver.Resolve({items.get(), &lines, clash.get()}), EMWServerError);
    // Counting on the server is what proves the rollback; the exception alone would also be thrown
    // if the first two datasets had been kept.
    EXPECT_EQ(countRows(*c, QStringLiteral("demo_items")), 0);
    EXPECT_EQ(countRows(*c, QStringLiteral("demo_lines")), 0);
    // The datasets keep their changes for another try.
    EXPECT_TRUE(items->HasChanges());
    EXPECT_TRUE(lines.HasChanges());
}

// Each dataset remembers the values it read, and a change is written only if the row still matches
// them. The test lets two clients read one row, has the first write it, and expects the second to
// be turned away, first for an update and then for a delete.
TEST_P(ServerTest, TheSecondOfTwoClientsChangingOneRowIsRefusedAsStale)
{
    auto a = NewClient();
    auto seed = itemsQuery(*a);
    seed->Open();
    appendItem(*seed, QStringLiteral("s1"), QStringLiteral("Shared"), 1);
    TMWClientTransactionResolver ra(&a->Client);
    ASSERT_TRUE(ra.Resolve({seed.get()}));

    auto b = NewClient();
    auto qa = itemsQuery(*a);
    auto qb = itemsQuery(*b);
    // Both clients must read before either writes. Then both hold quantity 1 as the original, and
    // whichever resolves second is the stale one.
    qa->Open();
    qb->Open();
    qa->Edit();
    qa->FieldByName(QStringLiteral("quantity"))->SetAsInteger(10);
    qa->Post();
    qb->Edit();
    // The two clients change different columns, a the quantity and b the notes. The refusal
    // therefore shows that the comparison covers more than the columns a client itself changed.
    qb->FieldByName(QStringLiteral("notes"))->SetAsString(QStringLiteral("from b"));
    qb->Post();
    ASSERT_TRUE(ra.Resolve({qa.get()}));
    // Needed because qa is edited again below. It makes quantity 10 the original for that edit;
    // with the old original of 1 the second write of client a would itself be stale.
    qa->CheckPoint();
    TMWClientTransactionResolver rb(&b->Client);
    try {
        rb.Resolve({qb.get()});
        FAIL() << "the stale row was written";
    } catch (const EMWServerError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("changed or deleted by another user"))) << e.what();
    }
    auto check = itemsQuery(*a);
    check->Open();
    EXPECT_EQ(check->FieldByName(QStringLiteral("quantity"))->AsInteger(), 10);
    EXPECT_TRUE(check->FieldByName(QStringLiteral("notes"))->IsNull());

    // Deleting the row someone else changed is refused too.
    qb->CheckPoint();
    // This dataset reads quantity 10, after which client a writes 11. The delete then carries
    // originals that no longer match, so it is refused like the update was.
    auto qb2 = itemsQuery(*b);
    qb2->Open();
    qa->Edit();
    qa->FieldByName(QStringLiteral("quantity"))->SetAsInteger(11);
    qa->Post();
    ASSERT_TRUE(ra.Resolve({qa.get()}));
    qa->CheckPoint();
    qb2->Delete();
    EXPECT_THROW(rb.Resolve({qb2.get()}), EMWServerError);
}

// Checks that key batches stay disjoint when two server objects on one database hand them out at
// the same time. Keeping the counter apart only within one process would not pass this, because
// half of the draws go through the other server.
TEST_P(ServerTest, KeyBatchesDrawnConcurrentlyByTwoServersNeverOverlap)
{
    auto second = NewServer();
    second->Start();
    // With two servers this makes 2 x 3 x 15 = 90 batches, the number the size check below
    // expects.
    constexpr int threadsPerServer = 3, batchesPerThread = 15;
    std::vector<qlonglong> firsts;
    QMutex mutex;
    std::vector<std::thread> threads;
    for (TAppServer* server : {m_server.get(), second.get()}) {
        for (int t = 0; t < threadsPerServer; ++t) {
            // The server pointer is captured by value because the loop variable changes while the
            // threads run. Everything else is shared by reference, which holds because all threads
            // are joined before those variables go out of scope.
            threads.emplace_back([&, server] {
                // Each thread its own in-process connection, so the draws run side by side.
                TTestClient c(m_key, 0, server);
                c.Pool.Activate();
                // A logged-on session: before log-on a session draws only a few batches.
                LogOnTestUser(*server, c.Pool);
                for (int i = 0; i < batchesPerThread; ++i) {
                    const qlonglong first = c.Client
                                                .Request(QStringLiteral("GlobalFuncsService"), QString(),
                                                         QStringLiteral("getNextPkBatch"), {100})
                                                .toLongLong();
                    // The lock is taken only after the request has returned, so it guards the
                    // shared vector and not the draw. Taken earlier, it would make the draws run
                    // one after another and the test would prove nothing.
                    QMutexLocker lock(&mutex);
                    firsts.push_back(first);
                }
            });
        }
    }
    // After the joins no other thread touches the vector, so it is sorted and read without the
    // lock.
    for (auto& t : threads)
        t.join();
    std::sort(firsts.begin(), firsts.end());
    ASSERT_EQ(firsts.size(), size_t(2 * threadsPerServer * batchesPerThread));
    // In sorted order it is enough to compare neighbours. A batch starting at 1000 covers 1000 to
    // 1099, so the next may start at 1100 or later. Gaps are allowed; only a distance below 100
    // means that a number was handed out twice.
    for (size_t i = 1; i < firsts.size(); ++i)
        EXPECT_GE(firsts[i] - firsts[i - 1], 100)
            << "blocks at " << firsts[i - 1] << " and " << firsts[i] << " overlap";
    second->Stop();
}

TEST_P(ServerTest, NamedServicesAnswerAsTheClientExpects)
{
    auto c = NewClient();
    const QByteArray version =
        c->Client.Request(QStringLiteral("RetrieveServerVersion"), QString(), QString()).toByteArray();
    // The length is given because the expected bytes contain zeros; built from the literal alone,
    // the array would end at the first of them.
    EXPECT_EQ(version, QByteArray("\x06\x01Q\x09\x02\x00\x02\x01\x02\x00", 10));

    const QVariantList settings =
        c->Client.Request(QStringLiteral("messaging_service"), QString(), QStringLiteral("GetConnectionSettings"))
            .toList();
    ASSERT_EQ(settings.size(), 3);
    EXPECT_EQ(settings[1].toInt(), 30);
    EXPECT_TRUE(settings[2].toBool()); // no hub configured: poll only

    const qlonglong a =
        c->Client.Request(QStringLiteral("GlobalFuncsService"), QString(), QStringLiteral("getNextPkBatch"), {100})
            .toLongLong();
    const qlonglong b =
        c->Client.Request(QStringLiteral("GlobalFuncsService"), QString(), QStringLiteral("getNextPkBatch"), {100})
            .toLongLong();
    // Here the distance must be exactly 100, which holds only because nobody else draws between
    // the two calls. The concurrent test can ask no more than at least 100.
    EXPECT_EQ(b - a, 100);

    try {
        c->Client.Request(QStringLiteral("NO_SUCH_SERVICE"), QString(), QStringLiteral("X"));
        FAIL();
    } catch (const EMWServerError& e) {
        // The version was passed as an empty string, which is why nothing stands between the word
        // version and the comma.
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown service NO_SUCH_SERVICE, version , function X"));
    }
}

TEST_P(ServerTest, BatchOpenAndDataPackages)
{
    auto c = NewClient();
    // The row is inserted by a direct statement and needs no resolver, so it is in the table
    // before the batch below reads it.
    c->Client.Request(
        QStringLiteral("KBMMW_QUERY"), QStringLiteral("kbmMW_1.0"), QStringLiteral("EXECUTE"),
        {QStringLiteral("insert into demo_items (item_pkey, quantity) values ('p1', 7)"), QVariant(), QVariant()});
    // One call opens several queries: a list of statements and a list of parameter values that
    // runs alongside it. The values for a statement are given by position; the second statement
    // has no parameters and gets a null in its place.
    const QVariantList reply =
        c->Client
            .Request(QStringLiteral("OpenQueriesService"), QString(), QString(),
                     {QVariantList{QStringLiteral("select quantity from demo_items where item_pkey = :item_pkey"),
                                   QStringLiteral("select * from demo_lines")},
                      QVariantList{QVariantList{QStringLiteral("p1")}, QVariant::fromValue(nullptr)}, true,
                      QVariant::fromValue(quint8(1))})
            .toList();
    // The first element tells success and the third holds one packed dataset per statement, in the
    // order of the statements.
    ASSERT_EQ(reply.size(), 3);
    EXPECT_TRUE(reply[0].toBool());
    const QVariantList datasets = reply[2].toList();
    ASSERT_EQ(datasets.size(), 2);
    TkbmMemTable first;
    first.LoadFromVariant(datasets[0]);
    ASSERT_EQ(first.RecordCount(), 1);
    EXPECT_EQ(first.Fields().Fields(0)->AsInteger(), 7);
    TkbmMemTable second;
    second.LoadFromVariant(datasets[1]);
    EXPECT_EQ(second.RecordCount(), 0);
    // An empty result still carries its field definitions, so the client can append to it as to
    // any other dataset.
    EXPECT_EQ(second.FieldCount(), 4);

    m_server->DataPackages().Register(
        QStringLiteral("DEMO_PACKAGE"),
        [](TServiceContext&, const QVariant& params) {
            TkbmMemTable t;
            t.LoadFromVariant(params);
            // The -1 keeps a parameter table that did not open apart from one that opened with no
            // rows, so a lost parameter shows in the answer as rows:-1 and not as rows:0.
            return QVariant(QStringLiteral("rows:%1").arg(t.Active() ? t.RecordCount() : -1));
        },
        TServiceRight::AnyUser());
    TkbmMemTable params;
    // This table has no query behind it to bring definitions, so the field is added by hand and
    // has to be there before Open.
    params.FieldDefs().Add(QStringLiteral("p"), ftInteger);
    params.Open();
    params.AppendRecord({1});
    // Packed as the data layer packs it: the name is found in any case.
    namespace Package = QueryServiceContract::DataPackage;
    EXPECT_EQ(c->Client
                  .Request(Package::Call.Service(), Package::Call.Version(), Package::Call.Function(),
                           Packed<Package::Arg>({{Package::Arg::Package, QStringLiteral("demo_package")},
                                                 {Package::Arg::Params, params.SaveToVariant()}}))
                  .toString(),
              QStringLiteral("rows:1"));
    EXPECT_THROW(c->Client.Request(QStringLiteral("DataPackageService"), QString(), QString(),
                                   {QStringLiteral("NOPE"), QVariant(), QVariant()}),
                 EMWServerError);
}

// Registers a procedure in C++ and calls it by SQL text, once through ExecSQL, where it fails, and
// once through Open, where its result set comes back as a dataset.
TEST_P(ServerTest, ProceduresRunInsideTheCallersTransaction)
{
    m_server->Procedures().Register(
        QStringLiteral("add_item"),
        [](TServiceContext& ctx, const QVariantList& args) {
            // The insert uses ctx.Db, the connection of the calling request, and so belongs to
            // that request's transaction. On a connection of its own the row would outlive the
            // failure below.
            ctx.Server.Database().RunNative(
                ctx.Db, QStringLiteral("INSERT INTO demo_items (item_pkey, quantity) VALUES (?, ?)"),
                {args.value(0), args.value(1)});
            // The check comes after the insert on purpose: with a quantity of -1 the row is
            // already written when the exception leaves, so the count of 0 further down shows that
            // the caller's transaction was rolled back.
            if (args.value(1).toInt() < 0)
                throw Exception(QStringLiteral("Quantity must not be negative"));
            TResultSet rs;
            rs.Columns.append({QStringLiteral("added"), ftString, 10});
            rs.Rows.append({args.value(0)});
            return rs;
        },
        TServiceRight::AnyUser());
    auto c = NewClient();
    TMWClientQuery exec;
    exec.SetClient(&c->Client);
    exec.SetSQL(QStringLiteral("EXECUTE PROCEDURE add_item(:key, -1)"));
    // The call mixes a bound parameter with a literal; the procedure gets both as positional
    // arguments, x1 first and -1 second.
    exec.ParamByName(QStringLiteral("key")).Value = QStringLiteral("x1");
    EXPECT_THROW(exec.ExecSQL(), EMWServerError);
    EXPECT_EQ(countRows(*c, QStringLiteral("demo_items")), 0);

    TMWClientQuery open;
    open.SetClient(&c->Client);
    open.SetSQL(QStringLiteral("execute procedure add_item('x2', 4)"));
    open.Open();
    EXPECT_EQ(open.FieldByName(QStringLiteral("added"))->AsString(), QStringLiteral("x2"));
    EXPECT_EQ(countRows(*c, QStringLiteral("demo_items")), 1);
}

// The log-on token binds a later session of the same workstation to the user again, and nothing
// else: not another workstation, not after the log-off, not for a user no longer active.
TEST_P(ServerTest, ALogOnTokenBindsANewSessionOfItsWorkstationUntilTheLogOff)
{
    // A probe that returns the user bound to the session. Because it is registered for any
    // logged-on user, a session without one gets an error and not an empty name, and the checks
    // below rely on that.
    m_server->Services().Register(
        QStringLiteral("WHOAMI"), QString(),
        [](TServiceContext& ctx, const QVariantList&) { return QVariant(ctx.User); }, TServiceRight::AnyUser());
    const QString service = QStringLiteral("PortalUserService");
    // Runs a statement on a connection of its own, past the client rules. The inner block matters:
    // Qt wants every QSqlDatabase handle gone before its named connection is removed, so db must
    // be destroyed before Close.
    const auto sql = [this](const QString& AStatement, const QVariantList& AValues) {
        const QString name = NewConnectionName();
        {
            QSqlDatabase db = m_server->Database().Open(name);
            m_server->Database().RunNative(db, AStatement, AValues);
        }
        TServerDatabase::Close(name);
    };
    {
        const QString name = NewConnectionName();
        {
            QSqlDatabase db = m_server->Database().Open(name);
            TPortalUsers::CreateUser(m_server->Database(), db, QStringLiteral("jo"), QStringLiteral("s3cret pass"));
        }
        TServerDatabase::Close(name);
    }
    // Logs on in a new session and asks for a token tied to desk-1. The client is returned with
    // the token, since dropping it would close the connection and end the session that later logs
    // off.
    const auto logOn = [&] {
        auto c = NewClient(true, false);
        c->Client.Request(service, QString(), QStringLiteral("LOGON"),
                          {QStringLiteral("jo"), QStringLiteral("s3cret pass")});
        const QString token =
            c->Client.Request(service, QString(), QStringLiteral("BINDTOKEN"), {QStringLiteral("desk-1")}).toString();
        return std::make_pair(std::move(c), token);
    };
    // Empty when the new session took the user, else the refusal.
    const auto rebind = [&](const QString& AToken, const QString& AWorkstation) {
        // Each call uses a session of its own that ends on return, so one attempt cannot leave a
        // user behind for the next. Both outcomes are checked with the probe: after a refusal the
        // session must have no user, after success it must be jo.
        auto fresh = NewClient(true, false);
        try {
            fresh->Client.Request(service, QString(), QStringLiteral("REBIND"), {AToken, AWorkstation});
        } catch (const EMWServerError& e) {
            EXPECT_THROW(fresh->Client.Request(QStringLiteral("WHOAMI"), QString(), QString()), EMWServerError);
            return e.Message();
        }
        EXPECT_EQ(fresh->Client.Request(QStringLiteral("WHOAMI"), QString(), QString()).toString(),
                  QStringLiteral("jo"));
        return QString();
    };
    const QString ended = QStringLiteral("The log-on has ended: please log on again");

    auto [first, token] = logOn();
    ASSERT_FALSE(token.isEmpty());
    // The refusals come before the successful rebinds on purpose: they show that a wrong
    // workstation or a changed token does not use up the real one. The refusal text is the same in
    // each case, so it does not tell which part was wrong.
    EXPECT_EQ(rebind(token, QStringLiteral("desk-2")), ended) << "another workstation";
    EXPECT_EQ(rebind(token + u'x', QStringLiteral("desk-1")), ended) << "a token not handed out";
    EXPECT_EQ(rebind(QString(), QStringLiteral("desk-1")), ended);
    EXPECT_EQ(rebind(token, QStringLiteral("desk-1")), QString());
    EXPECT_EQ(rebind(token, QStringLiteral("desk-1")), QString()) << "good for every reconnect until the log-off";
    first->Client.Request(service, QString(), QStringLiteral("LOGOFF"), {QString(), token});
    EXPECT_EQ(rebind(token, QStringLiteral("desk-1")), ended) << "after the log-off";

    auto [second, other] = logOn();
    // The user is switched off only in the table, without telling the running server, so the
    // refusal shows that the flag is looked up when the token is presented. That refusal also ends
    // the token for good, as switching the user on again does not bring it back.
    sql(QStringLiteral("UPDATE portal_users SET is_active = 0 WHERE user_name = ?"), {QStringLiteral("jo")});
    EXPECT_EQ(rebind(other, QStringLiteral("desk-1")), ended) << "a user no longer active";
    sql(QStringLiteral("UPDATE portal_users SET is_active = -1 WHERE user_name = ?"), {QStringLiteral("jo")});
    EXPECT_EQ(rebind(other, QStringLiteral("desk-1")), ended) << "the refused token stays ended";

    // Only a session with a user gets a token.
    auto anonymous = NewClient(true, false);
    EXPECT_THROW(anonymous->Client.Request(service, QString(), QStringLiteral("BINDTOKEN"), {QStringLiteral("desk-1")}),
                 EMWServerError);
}

// The log-on tokens live in the database: a log-on on one server binds a new session on another
// server of the same database, and on the server started again; ended and idle tokens are
// refused everywhere, and --init makes their table on a database that lacks it.
TEST_P(ServerTest, ALogOnTokenBindsOnEveryServerOfItsDatabaseAndAfterARestart)
{
    const auto whoAmI = [](TServiceContext& ctx, const QVariantList&) { return QVariant(ctx.User); };
    const QString service = QStringLiteral("PortalUserService");
    const QString ended = QStringLiteral("The log-on has ended: please log on again");
    auto second = NewServer();
    second->Start();
    for (TAppServer* s : {m_server.get(), second.get()})
        s->Services().Register(QStringLiteral("WHOAMI"), QString(), whoAmI, TServiceRight::AnyUser());

    // Connects to the port of the given server, so the test decides which of the two issues a
    // token. In the same way rebind below decides which one has to recognise it.
    const auto logOn = [&](TAppServer& AServer) {
        auto c = std::make_unique<TTestClient>(m_key, AServer.ListenPort());
        c->Pool.Activate(QStringLiteral("test"));
        c->Client.Request(service, QString(), QStringLiteral("LOGON"), {TestUserName, TestUserPassword});
        const QString token =
            c->Client.Request(service, QString(), QStringLiteral("BINDTOKEN"), {QStringLiteral("desk-1")}).toString();
        return std::make_pair(std::move(c), token);
    };
    // Empty when a new session of AServer took the user, else the refusal.
    const auto rebind = [&](TAppServer& AServer, const QString& AToken) {
        TTestClient fresh(m_key, AServer.ListenPort());
        fresh.Pool.Activate(QStringLiteral("test"));
        try {
            fresh.Client.Request(service, QString(), QStringLiteral("REBIND"), {AToken, QStringLiteral("desk-1")});
        } catch (const EMWServerError& e) {
            EXPECT_THROW(fresh.Client.Request(QStringLiteral("WHOAMI"), QString(), QString()), EMWServerError);
            return e.Message();
        }
        EXPECT_EQ(fresh.Client.Request(QStringLiteral("WHOAMI"), QString(), QString()).toString(), TestUserName);
        return QString();
    };

    auto [first, token] = logOn(*m_server);
    EXPECT_EQ(rebind(*second, token), QString()) << "another server of the database";
    EXPECT_EQ(rebind(*m_server, token), QString());
    // Only a digest is stored.
    const TResultSet stored =
        RunOnServer(*m_server, QStringLiteral("SELECT token_digest, user_name, workstation FROM user_tokens"));
    // Two rebinds have happened by now and there is still one row, so binding a session again
    // issues no further token.
    ASSERT_EQ(stored.Rows.size(), 1);
    EXPECT_NE(stored.Rows[0][0].toString(), token);
    EXPECT_EQ(stored.Rows[0][0].toString().size(), 64);
    EXPECT_EQ(stored.Rows[0][1].toString(), TestUserName);
    EXPECT_EQ(stored.Rows[0][2].toString(), QStringLiteral("desk-1"));

    // The log-off on one server ends the token on the other.
    auto [onSecond, secondToken] = logOn(*second);
    // The token ends on the server that issued it, and the other one is asked first, so it has to
    // learn of the ending through the database.
    onSecond->Client.Request(service, QString(), QStringLiteral("LOGOFF"), {QString(), secondToken});
    EXPECT_EQ(rebind(*m_server, secondToken), ended) << "ended on another server";
    EXPECT_EQ(rebind(*second, secondToken), ended);

    // Idle for longer than the time-out by a server's clock.
    auto [idleClient, idleToken] = logOn(*m_server);
    // A fixed moment one minute past the idle time-out, so even a token used just now counts as
    // idle by that clock. Only the second server gets the clock; the first goes on with real time.
    const qint64 later = QDateTime::currentMSecsSinceEpoch() + m_server->Options().SessionIdleTimeoutMs + 60000;
    second->Tokens().SetClock([later] { return later; });
    EXPECT_EQ(rebind(*second, idleToken), ended) << "idle";
    EXPECT_EQ(rebind(*second, token), ended) << "idle";
    second->Tokens().SetClock([] { return QDateTime::currentMSecsSinceEpoch(); });
    // An idle refusal differs from a log-off: it leaves the token in place, so with the real clock
    // back the same token binds again.
    EXPECT_EQ(rebind(*second, idleToken), QString()) << "not idle on the real clock";

    // A server started again on the database knows the tokens issued before.
    first.reset();
    // The clients go first, so that no connection is open to the server that is stopped and
    // replaced next.
    idleClient.reset();
    onSecond.reset();
    m_server->Stop();
    m_server = NewServer();
    m_server->Start();
    // The probe was registered on the old server object and is gone with it, so each new server
    // needs it again; without it rebind would fail even for a good token.
    m_server->Services().Register(QStringLiteral("WHOAMI"), QString(), whoAmI, TServiceRight::AnyUser());
    EXPECT_EQ(rebind(*m_server, token), QString()) << "after a restart";
    EXPECT_EQ(rebind(*m_server, secondToken), ended) << "ended before the restart";

    // A database made before the table existed gets it from --init.
    second->Stop();
    // Both servers are stopped before the table is dropped, so neither can use it in between. The
    // lambda returns nothing, which ASSERT_TRUE requires.
    m_server->Stop();
    WithServerDatabase(
        *m_server, [](QSqlDatabase& db) { ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("DROP TABLE user_tokens"))); });
    ForgetSchemaFingerprint(*m_server);
    m_server = NewServer();
    m_server->Init();
    m_server->Start();
    m_server->Services().Register(QStringLiteral("WHOAMI"), QString(), whoAmI, TServiceRight::AnyUser());
    // This is the token that still bound after the restart above, so the refusal comes from the
    // lost row and not from its age. The new log-on that follows shows that the new table works.
    EXPECT_EQ(rebind(*m_server, token), ended) << "the table made anew holds no token";
    auto [again, newToken] = logOn(*m_server);
    EXPECT_EQ(rebind(*m_server, newToken), QString());
}

// Walks one session from having no user, through two refused log-ons, to a bound user, and then
// checks that this binding is not shared with a second session.
TEST_P(ServerTest, ServicesForAUserRefuseASessionWithoutOne)
{
    m_server->Services().Register(
        QStringLiteral("WHOAMI"), QString(),
        [](TServiceContext& ctx, const QVariantList&) { return QVariant(ctx.User); }, TServiceRight::AnyUser());
    {
        const QString name = NewConnectionName();
        QSqlDatabase db = m_server->Database().Open(name);
        TPortalUsers::CreateUser(m_server->Database(), db, QStringLiteral("jo"), QStringLiteral("s3cret pass"));
        // Lets go of the connection before it is closed by name, as Qt requires; assigning an
        // empty handle does the same as the inner block used in other tests.
        db = QSqlDatabase();
        TServerDatabase::Close(name);
    }
    auto c = NewClient(true, false);
    EXPECT_THROW(c->Client.Request(QStringLiteral("WHOAMI"), QString(), QString()), EMWServerError);
    EXPECT_THROW(c->Client.Request(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"),
                                   {QStringLiteral("jo"), QStringLiteral("wrong")}),
                 EMWServerError);
    EXPECT_THROW(c->Client.Request(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"),
                                   {QStringLiteral("nobody"), QStringLiteral("s3cret pass")}),
                 EMWServerError);
    // Two failed log-ons precede this one, so it depends on the throttle allowing at least that
    // many without a delay. If TFailureThrottle::FreeFailures is lowered below two, this log-on
    // may be told to wait.
    EXPECT_TRUE(c->Client
                    .Request(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"),
                             {QStringLiteral("jo"), QStringLiteral("s3cret pass")})
                    .toBool());
    EXPECT_EQ(c->Client.Request(QStringLiteral("WHOAMI"), QString(), QString()).toString(), QStringLiteral("jo"));
    // Another session of the same installation has no user.
    auto other = NewClient(true, false);
    EXPECT_THROW(other->Client.Request(QStringLiteral("WHOAMI"), QString(), QString()), EMWServerError);
}

// Many rows of one shape and rows whose originals differ in which values are NULL resolve
// each to its own row; a stale row among rows of the same shape still refuses them all.
TEST_P(ServerTest, RowsOfOneShapeResolveEachToTheirOwnRow)
{
    auto c = NewClient();
    auto q = itemsQuery(*c);
    q->Open();
    for (int i = 0; i < 6; ++i) {
        q->Append();
        q->FieldByName(QStringLiteral("item_pkey"))->SetAsString(QStringLiteral("r%1").arg(i));
        // Only r1, r3 and r5 get notes. The updates below then carry NULL as the original for half
        // of the rows and a text for the others, and NULL cannot be matched in SQL with a plain
        // equals sign.
        if (i % 2)
            q->FieldByName(QStringLiteral("notes"))->SetAsString(QStringLiteral("odd"));
        q->FieldByName(QStringLiteral("quantity"))->SetAsInteger(i);
        q->Post();
    }
    TMWClientTransactionResolver resolver(&c->Client);
    ASSERT_TRUE(resolver.Resolve({q.get()}));

    auto edit = itemsQuery(*c);
    edit->Open();
    ASSERT_EQ(edit->RecordCount(), 6);
    // Turns quantities 0 to 5 into 0 to 50 in steps of ten. Each row gets a different result, so a
    // change written to the wrong row shows in the check further down.
    for (edit->First(); !edit->Eof(); edit->Next()) {
        edit->Edit();
        edit->FieldByName(QStringLiteral("quantity"))
            ->SetAsInteger(edit->FieldByName(QStringLiteral("quantity"))->AsInteger() * 10);
        edit->Post();
    }
    edit->First();
    edit->Delete(); // r0, whose notes are NULL
    ASSERT_TRUE(resolver.Resolve({edit.get()}));
    auto check = itemsQuery(*c);
    check->Open();
    ASSERT_EQ(check->RecordCount(), 5);
    // Index and cursor move together. The cursor starts at r1, since r0 was deleted, and the loop
    // expects 10, 20, 30, 40 and 50.
    for (int i = 1; i < 6; ++i, check->Next()) {
        EXPECT_EQ(check->FieldByName(QStringLiteral("item_pkey"))->AsString(), QStringLiteral("r%1").arg(i));
        EXPECT_EQ(check->FieldByName(QStringLiteral("quantity"))->AsInteger(), i * 10);
        EXPECT_EQ(check->FieldByName(QStringLiteral("notes"))->IsNull(), i % 2 == 0);
    }

    // Another client changes r3; this client's change of every row is refused whole.
    check->First();
    for (; !check->Eof(); check->Next()) {
        check->Edit();
        // Seven is none of the stored quantities, so finding it anywhere after the refusal would
        // mean that part of the batch was written.
        check->FieldByName(QStringLiteral("quantity"))->SetAsInteger(7);
        check->Post();
    }
    auto other = NewClient();
    auto theirs = itemsQuery(*other, QStringLiteral("select * from demo_items where item_pkey = 'r3'"));
    theirs->Open();
    // These notes change from 'odd' to 'theirs' after the first client has read the rows. Its
    // change of r3 is then stale, although it touches only the quantity.
    theirs->Edit();
    theirs->FieldByName(QStringLiteral("notes"))->SetAsString(QStringLiteral("theirs"));
    theirs->Post();
    ASSERT_TRUE(TMWClientTransactionResolver(&other->Client).Resolve({theirs.get()}));
    EXPECT_THROW(resolver.Resolve({check.get()}), EMWServerError);
    auto after = itemsQuery(*c);
    after->Open();
    // Rows r1 and r2 come before the stale r3 and match their originals; they too must keep their
    // old quantity.
    for (; !after->Eof(); after->Next())
        EXPECT_NE(after->FieldByName(QStringLiteral("quantity"))->AsInteger(), 7);
}

// A reply several times the frame-size limit arrives whole, in order, over TCP and in
// process; a value that fails half way through ends the reply as a server error and the
// connection serves the next call.
TEST_P(ServerTest, AReplyLargerThanTheFrameLimitArrivesInPieces)
{
    // The texts alone make 2500 x 1000 characters of two bytes each, 5,000,000 bytes against a
    // limit of 4,194,304. Keep the product above the limit when changing either number, or the
    // reply fits in one frame and the test no longer checks the splitting.
    const int rows = 2500;
    const QString notes(1000, u'n'); // about 5 MB of rows against a 4 MB limit
    {
        const QString name = NewConnectionName();
        QSqlDatabase db = m_server->Database().Open(name);
        // One transaction around all inserts, so that the database does not commit 2500 times.
        m_server->Database().Begin(db);
        // Keys are padded to five digits, k00000 to k02499, so their order as text is also their
        // order as numbers and the last row is known. Each text ends with its row number, which
        // shows a piece that arrives twice or out of place.
        for (int i = 0; i < rows; ++i)
            m_server->Database().RunNative(
                db, QStringLiteral("INSERT INTO demo_items (item_pkey, quantity, price, notes) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("k%1").arg(i, 5, 10, QLatin1Char('0')), i, 1.5, notes + QString::number(i)});
        m_server->Database().Commit(db);
        db = QSqlDatabase();
        TServerDatabase::Close(name);
    }
    auto tcp = NewClient();
    // Given a server and port 0, this client calls the server directly and not over a socket. It
    // is activated and logged on by hand, since it does not come from NewClient.
    TTestClient inProcess(m_key, 0, m_server.get());
    inProcess.Pool.Activate(QStringLiteral("test"));
    LogOnTestUser(*m_server, inProcess.Pool);
    for (TTestClient* c : {tcp.get(), &inProcess}) {
        for (int round = 0; round < 2; ++round) { // with definitions, then from the cache
            SCOPED_TRACE(round);
            auto q = itemsQuery(*c);
            q->Open();
            ASSERT_EQ(q->RecordCount(), rows);
            q->Last();
            EXPECT_EQ(q->FieldByName(QStringLiteral("item_pkey"))->AsString(), QStringLiteral("k02499"));
            EXPECT_EQ(q->FieldByName(QStringLiteral("notes"))->AsString(), notes + QStringLiteral("2499"));
            EXPECT_EQ(q->FieldByName(QStringLiteral("quantity"))->AsInteger(), rows - 1);
            EXPECT_EQ(q->FieldByName(QStringLiteral("price"))->AsCurrency(), Currency(1.5));
        }
        // The whole reply as bytes, for a caller that takes no pieces.
        const QByteArray all =
            c->Client
                .Request(QStringLiteral("KBMMW_QUERY"), QStringLiteral("kbmMW_1.0"), QStringLiteral("OPEN"),
                         {QStringLiteral("select * from demo_items"), QVariantList(), QVariantList(), true})
                .toByteArray();
        EXPECT_GT(all.size(), 4 * 1024 * 1024);
    }
    if (GetParam() != TSqlBackend::SQLite)
        return; // only SQLite stores a number its column cannot hold
    // The value is 1,099,511,627,776, far beyond a 32-bit integer. The key zz sorts after every k
    // key, so the ordered query delivers 2500 good rows before it reaches the bad one, and the
    // failure comes when much of the reply has already been read.
    RunOnServer(*m_server, QStringLiteral("INSERT INTO demo_items (item_pkey, quantity) VALUES ('zz', ?)"),
                {qlonglong(1) << 40});
    for (TTestClient* c : {tcp.get(), &inProcess}) {
        auto q = itemsQuery(*c);
        EXPECT_THROW(q->Open(), EMWServerError);
        // Uses the same client as the failed open: leftover pieces of the broken reply would upset
        // this call. The count is 2501, as the bad row itself is stored and can be counted.
        EXPECT_EQ(countRows(*c, QStringLiteral("demo_items")), rows + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

// Adds nothing to the fixture; the separate name makes a separate suite that can be selected
// alone. GoogleTest instantiates each suite by name, so it needs its own INSTANTIATE line, as the
// one for ServerTest does not reach it.
class FenceTest : public ServerTest
{};

// Goes from the outside in: first what a session without a user may do, then what a logged-on
// client is refused, through queries as well as through the resolver, and last what must go on
// working, so that the rules are not simply made too strict.
TEST_P(FenceTest, ClientStatementsReachOnlyTheApplicationsTablesWithDataStatements)
{
    // Without a user: only what the program needs before its login form.
    auto anonymous = NewClient(true, false);
    EXPECT_TRUE(anonymous->Client.Request(QStringLiteral("RetrieveServerVersion"), QString(), QString()).isValid());
    EXPECT_TRUE(anonymous->Client
                    .Request(QStringLiteral("GlobalFuncsService"), QString(), QStringLiteral("getNextPkBatch"), {10})
                    .isValid());
    try {
        countRows(*anonymous, QStringLiteral("demo_items"));
        FAIL() << "a session without a user ran a SELECT";
    } catch (const EMWServerError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("needs a user who has logged on"))) << e.what();
    }
    // The query catalogue, which the data layer loads before the login form, and nothing that
    // only starts like it.
    {
        TMWClientQuery catalogue;
        catalogue.SetClient(&anonymous->Client);
        catalogue.SetSQL(QStringLiteral("select * from queries"));
        EXPECT_NO_THROW(catalogue.Open());
        EXPECT_GT(catalogue.RecordCount(), 0);
        // Closed before the text is changed, so that the second Open sends the new statement.
        catalogue.Close();
        catalogue.SetSQL(QStringLiteral("select * from queries, portal_users"));
        EXPECT_THROW(catalogue.Open(), EMWServerError);
    }

    auto c = NewClient();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("copy.db"));
    const QString refused[] = {
        QStringLiteral("select * from portal_users"),
        QStringLiteral("select password_hash from \"portal_users\""),
        QStringLiteral("select pin_no from site_discovery"),
        QStringLiteral("select d.* from demo_items i join site_discovery d on 1 = 1"),
        QStringLiteral("update key_sequence set next_value = 1"),
        QStringLiteral("delete from portal_users"),
        QStringLiteral("insert into queries (query_name, query_str, dev_completed) values ('x', 'select 1', 1)"),
        QStringLiteral("ATTACH DATABASE '%1' AS other").arg(target),
        QStringLiteral("VACUUM INTO '%1'").arg(target),
        QStringLiteral("BEGIN IMMEDIATE"),
        QStringLiteral("begin"),
        QStringLiteral("PRAGMA journal_mode=DELETE"),
        QStringLiteral("select 1; delete from demo_items"),
        QStringLiteral("select load_extension('/tmp/x')"),
        QStringLiteral("select * from sqlite_master"),
        QStringLiteral("select pg_read_file('/etc/hostname')"),
        QStringLiteral("select set_config('role', current_user, false)"),
        QStringLiteral("select * from pg_authid"),
        QStringLiteral("create table t (x integer)"),
        QStringLiteral("copy demo_items to '%1'").arg(target),
        // A second statement hidden from a reading that knows only plain quotes: on PostgreSQL
        // it would leave the client role and run as the server.
        QStringLiteral("select $$'$$; reset role; delete from portal_users; delete from demo_items where $$'$$ = ''"),
        QStringLiteral("select E'\\''; reset role; delete from portal_users; delete from demo_items where E'\\'' = ''"),
    };
    // Each statement is tried by both routes, opened as a query and sent to EXECUTE, since a rule
    // applied to one of them alone would leave the other open.
    for (const QString& sql : refused) {
        SCOPED_TRACE(sql.toStdString());
        TMWClientQuery q;
        q.SetClient(&c->Client);
        q.SetSQL(sql);
        EXPECT_THROW(q.Open(), EMWServerError);
        EXPECT_THROW(c->Client.Request(QStringLiteral("KBMMW_QUERY"), QStringLiteral("kbmMW_1.0"),
                                       QStringLiteral("EXECUTE"), {sql, QVariant(), QVariant()}),
                     EMWServerError);
    }
    // An exception does not prove that nothing happened before it, so the effects are checked as
    // well: no file was written, and the user table still has rows.
    EXPECT_FALSE(QFile::exists(target));
    // Read with the server's own rights, because the client is refused this table, as the list
    // above shows.
    EXPECT_GT(
        RunOnServer(*m_server, QStringLiteral("select count(*) from portal_users")).Rows.value(0).value(0).toInt(), 0);

    // The resolver does not reach the server's tables either.
    TMWClientQuery users;
    users.SetClient(&c->Client);
    // The dataset must have a field named like the key of portal_users, but reading that table is
    // refused. An alias on an empty result from a permitted table supplies the field, so the
    // refusal below comes from the resolver's target and not from the open.
    users.SetSQL(QStringLiteral("select item_pkey as user_name from demo_items where 1 = 2"));
    users.SetTableName(QStringLiteral("portal_users"));
    users.SetKeyFields(QStringLiteral("user_name"));
    users.Open();
    users.AppendRecord({QStringLiteral("intruder")});
    TMWClientTransactionResolver resolver(&c->Client);
    EXPECT_THROW(resolver.Resolve({&users}), EMWServerError);

    // What stays open: data statements on the application's tables, the catalogue readable,
    // and one client's refused BEGIN leaves the others free to write.
    c->Client.Request(
        QStringLiteral("KBMMW_QUERY"), QStringLiteral("kbmMW_1.0"), QStringLiteral("EXECUTE"),
        {QStringLiteral("insert into demo_items (item_pkey, quantity) values ('f1', 1)"), QVariant(), QVariant()});
    auto other = NewClient();
    // The statement starts with WITH and is still an update, so a rule that judged by the first
    // word alone would get it wrong. It comes from a second client, which could not write if the
    // refused BEGIN had left a lock behind.
    other->Client.Request(
        QStringLiteral("KBMMW_QUERY"), QStringLiteral("kbmMW_1.0"), QStringLiteral("EXECUTE"),
        {QStringLiteral("with x as (select 2 as q) update demo_items set quantity = (select q from x)"), QVariant(),
         QVariant()});
    EXPECT_EQ(countRows(*c, QStringLiteral("demo_items")), 1);
    EXPECT_GT(countRows(*c, QStringLiteral("queries")), 0);
}

// Covers every test of the suite, including those defined further down, as GoogleTest puts the
// instances together only when the tests are run.
INSTANTIATE_TEST_SUITE_P(Backends, FenceTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

TEST_P(FenceTest, FailedLogOnsOfOnePeerOrUserWaitAGrowingDelay)
{
    // The throttle takes its time from this variable, so a delay passes by adding to it and the
    // test never sleeps.
    qint64 now = 1000000;
    m_server->LogOnThrottle().SetClock([&now] { return now; });
    auto c = NewClient(true, false);
    auto logOn = [&](const QString& password) {
        try {
            c->Client.Request(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"),
                              {TestUserName, password});
            return QStringLiteral("ok");
        } catch (const EMWServerError& e) {
            return e.Message();
        }
    };
    // All of these are judged on the password, the last one included: the free failures bring no
    // delay, and only the failure after them starts the first. One round fewer would let the next
    // log-on through.
    for (int i = 0; i < TFailureThrottle::FreeFailures + 1; ++i)
        EXPECT_EQ(logOn(QStringLiteral("wrong")), QStringLiteral("Invalid user name or password"));
    // Now even the right password waits.
    EXPECT_TRUE(logOn(TestUserPassword).startsWith(QStringLiteral("Too many failed log-ons")));
    // Exactly the length of the delay is enough for the next attempt to be judged. The attempt
    // refused above did not lengthen the wait, as otherwise this one would be refused too.
    now += TFailureThrottle::FirstDelayMs;
    EXPECT_EQ(logOn(QStringLiteral("wrong")), QStringLiteral("Invalid user name or password"));
    // The second counted failure asks for twice FirstDelayMs. After one such step half of the wait
    // is left and the right password is refused; after the next step the wait is over and it is
    // accepted.
    now += TFailureThrottle::FirstDelayMs; // the delay has doubled
    EXPECT_TRUE(logOn(TestUserPassword).startsWith(QStringLiteral("Too many failed log-ons")));
    now += TFailureThrottle::FirstDelayMs;
    EXPECT_EQ(logOn(TestUserPassword), QStringLiteral("ok"));
}

// Tests the throttle by itself, with no server or database, so the exact waiting times can be
// compared and not just the refusals.
TEST(FailureThrottle, TheDelayDoublesAfterTheFreeFailuresUpToItsCeiling)
{
    qint64 now = 0;
    TFailureThrottle t;
    t.SetClock([&now] { return now; });
    const QString key = QStringLiteral("peer:1");
    for (int i = 0; i < TFailureThrottle::FreeFailures; ++i) {
        t.Failed(key);
        EXPECT_EQ(t.WaitMs(key), 0);
    }
    qint64 expected = TFailureThrottle::FirstDelayMs;
    // The waits run D, 2D, 4D and so on, with D for FirstDelayMs. The expected value keeps
    // doubling without a limit and is capped only in the comparison, so once past the ceiling each
    // round expects MaxDelayMs.
    for (int i = 0; i < 12; ++i) {
        t.Failed(key);
        EXPECT_EQ(t.WaitMs(key), qMin(expected, TFailureThrottle::MaxDelayMs));
        // Moves the clock to the end of the current wait, so each failure comes just as the next
        // attempt is allowed and the full new delay can be read.
        now += t.WaitMs(key);
        expected *= 2;
    }
    EXPECT_EQ(t.WaitMs(QStringLiteral("peer:2")), 0);
    // A success clears the whole count and not only the present wait. The other key was never
    // affected, as each key is counted by itself.
    t.Succeeded(key);
    EXPECT_EQ(t.WaitMs(key), 0);
}

TEST_P(FenceTest, ASessionEndsWithItsConnectionsOrWhenIdle)
{
    // The server notices a closed connection on its own time, so the count is polled for up to
    // five seconds. The condition is evaluated once more at the end, which lets a change right at
    // the deadline still count.
    auto waitFor = [](const std::function<bool()>& done) {
        QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        return done();
    };
    // Compared as a difference, so sessions already present on the server do not matter.
    const int before = m_server->Sessions().Count();
    {
        auto c = NewClient();
        EXPECT_EQ(m_server->Sessions().Count(), before + 1);
    }
    EXPECT_TRUE(waitFor([&] { return m_server->Sessions().Count() == before; }));

    qint64 now = 0;
    // The clock is replaced before the client connects, so the session's times come from this
    // clock from the start and can be compared with later values of it.
    m_server->Sessions().SetClock([&now] { return now; });
    m_server->Sessions().SetIdleTimeout(60000);
    auto c = NewClient();
    now += 59000;
    EXPECT_TRUE(c->Client.Request(QStringLiteral("RetrieveServerVersion"), QString(), QString()).isValid());
    // The request at 59000 was within the limit of 60000 and counts as use, so the idle time
    // starts again there. Another 61000 without a call goes past the limit, and the session is
    // gone at 120000.
    now += 61000;
    EXPECT_THROW(c->Client.Request(QStringLiteral("RetrieveServerVersion"), QString(), QString()), EMWException);
}
