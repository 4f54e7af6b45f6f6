/*
 * Calls the server's retrieval, sequence, revision and audit services as a client would and checks
 * the shape of their replies as well as the data in them. A dataset reply starts with a flag,
 * which is followed by the data and a token when the caller's token is stale. A business object
 * reply has one package for each part after the flag, in the order of registration. Rows are put
 * in place through the client's own statement service, and datasets in replies are unpacked with
 * TkbmMemTable. Refusals are caught by a helper that turns the server's message into a text to
 * compare.
 */
#include "ServerFixture.h"

#include "AppServer/RetrievalServices.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"

#include <QMutex>
#include <QSet>

#include <thread>
#include <vector>

namespace {

// For services that answer with a list. Where the answer is a single text, such as a sequence
// number or a revision, the tests use Client.Request directly.
QVariantList call(TTestClient& c, const QString& service, const QVariantList& args, const QString& function = QString())
{
    return c.Client.Request(service, QString(), function, args).toList();
}

// An empty result means that the call went through. Only the server's own errors are caught: any
// other exception leaves the helper and fails the test, so a broken connection is not taken for a
// refusal.
QString serverError(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EMWServerError& e) {
        return e.Message();
    }
    return QString();
}

// The two empty arguments are the places of parameter names and values. A refused statement
// throws, so set-up rows that are not accepted end the test at once.
void execute(TTestClient& c, const QString& sql)
{
    c.Client.Request(QStringLiteral("KBMMW_QUERY"), QStringLiteral("kbmMW_1.0"), QStringLiteral("EXECUTE"),
                     {sql, QVariant(), QVariant()});
}

} // namespace

TEST_P(ServerTest, SequenceNumbersDrawnConcurrentlyOnTwoServersNeverRepeat)
{
    // Both servers have to count in the same sequence for the set expected below to come out,
    // which is what makes the second one worth starting.
    auto second = NewServer();
    second->Start();
    // The user must exist before the threads start, because each of them logs on for itself.
    CreateTestUser(*m_server);
    constexpr int threadsPerServer = 3, drawsPerThread = 20;
    QStringList drawn;
    // Guards the list of drawn numbers, the one thing that all threads write to.
    QMutex mutex;
    std::vector<std::thread> threads;
    for (TAppServer* server : {m_server.get(), second.get()}) {
        for (int t = 0; t < threadsPerServer; ++t) {
            // The server's pointer is captured by value because the loop variable moves on while
            // the thread runs. The rest is captured by reference, which holds because the threads
            // are joined before these variables go out of scope.
            threads.emplace_back([&, server] {
                TTestClient c(m_key, 0, server);
                c.Pool.Activate();
                LogOnTestUser(*server, c.Pool);
                for (int i = 0; i < drawsPerThread; ++i) {
                    const QString n = c.Client
                                          .Request(QStringLiteral("UNIQUE_SEQUENCE_SERVICE_NAME"), QString(), QString(),
                                                   {QStringLiteral("SEQUENCE_SUNEXPORT_NO"), QStringLiteral("QVL")})
                                          .toString();
                    // Taken after the request has returned, so the lock covers only the append and
                    // the draws themselves can overlap between threads.
                    QMutexLocker lock(&mutex);
                    drawn << n;
                }
            });
        }
    }
    // All threads must have ended before the list is read, since it is read without the lock from
    // here on.
    for (auto& t : threads)
        t.join();
    // Two servers with 3 threads of 20 draws each make 120 numbers.
    const int total = 2 * threadsPerServer * drawsPerThread;
    ASSERT_EQ(drawn.size(), total);
    QSet<QString> expected;
    for (int i = 1; i <= total; ++i)
        expected.insert(QStringLiteral("QVL%1").arg(i));
    // With 120 entries drawn, equality with the set QVL1 to QVL120 rules out repeats and gaps at
    // once: a repeated number would leave the drawn set one short.
    EXPECT_EQ(QSet<QString>(drawn.begin(), drawn.end()), expected);
    second->Stop();

    // Each name counts on its own; a nameless sequence is refused, and client statements
    // cannot move a sequence back.
    auto c = NewClient();
    // The count starts at 1 although the other sequence stands at 120, and an empty prefix leaves
    // the bare number.
    EXPECT_EQ(c->Client
                  .Request(QStringLiteral("UNIQUE_SEQUENCE_SERVICE_NAME"), QString(), QString(),
                           {QStringLiteral("OTHER"), QString()})
                  .toString(),
              QStringLiteral("1"));
    EXPECT_EQ(serverError([&] {
                  c->Client.Request(QStringLiteral("UNIQUE_SEQUENCE_SERVICE_NAME"), QString(), QString(),
                                    {QString(), QStringLiteral("X")});
              }),
              QStringLiteral("A sequence name is required"));
    // Only the fact of a refusal is checked here, not its wording.
    EXPECT_FALSE(
        serverError([&] { execute(*c, QStringLiteral("update unique_sequence set last_value = 0")); }).isEmpty());
}

TEST_P(ServerTest, DatasetRetrievalAnswersWithDataOnlyForAStaleToken)
{
    auto c = NewClient();
    const QString query = QStringLiteral("TSetupTableSettingsGroup.SetupTable");
    const QVariantList first =
        call(*c, QStringLiteral("QuorvelDatasetRetrievalService"), {query, QVariantList(), QString()});
    // Flag, data and new token. An empty token counts as stale, which is how a client asks for the
    // first time.
    ASSERT_EQ(first.size(), 3);
    EXPECT_TRUE(first[0].toBool());
    TkbmMemTable setup;
    setup.LoadFromVariant(first[1]);
    ASSERT_EQ(setup.RecordCount(), 1);
    EXPECT_EQ(setup.FieldByName(QStringLiteral("Default AM"))->AsString(), QStringLiteral("08:00"));
    EXPECT_EQ(setup.FieldByName(QStringLiteral("GRACE_MINUTES"))->AsInteger(), 59);
    const QString token = first[2].toString();
    EXPECT_FALSE(token.isEmpty());

    // The current token: nothing travels.
    EXPECT_EQ(call(*c, QStringLiteral("QuorvelDatasetRetrievalService"), {query, QVariantList(), token}),
              QVariantList{false});

    // A stamp makes every older token stale; a stamp of an empty revision makes a new key.
    const QString stamped =
        c->Client.Request(QStringLiteral("QuorvelRevisionUpdaterService"), QString(), QString(), {query, QString()})
            .toString();
    // A GUID written without braces: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(stamped.size(), 36);
    EXPECT_NE(
        c->Client.Request(QStringLiteral("QuorvelRevisionUpdaterService"), QString(), QString(), {query, QString()})
            .toString(),
        stamped);
    EXPECT_EQ(c->Client
                  .Request(QStringLiteral("QuorvelRevisionUpdaterService"), QString(), QString(),
                           {query, QStringLiteral("r-7")})
                  .toString(),
              QStringLiteral("r-7"));
    // The token dates from before the stamps, so data must come again, together with a token that
    // differs from the old one.
    const QVariantList afterStamp =
        call(*c, QStringLiteral("QuorvelDatasetRetrievalService"), {query, QVariantList(), token});
    ASSERT_EQ(afterStamp.size(), 3);
    EXPECT_TRUE(afterStamp[0].toBool());
    const QString token2 = afterStamp[2].toString();
    EXPECT_NE(token2, token);

    // A change of the row without a stamp is seen too.
    execute(*c, QStringLiteral("update Setup set GRACE_MINUTES = 30"));
    // No stamp was made since token2 was issued, so new data here shows that the token follows the
    // content of the row and not only the revision.
    const QVariantList changed =
        call(*c, QStringLiteral("QuorvelDatasetRetrievalService"), {query, QVariantList(), token2});
    ASSERT_EQ(changed.size(), 3);
    EXPECT_TRUE(changed[0].toBool());
    setup.LoadFromVariant(changed[1]);
    EXPECT_EQ(setup.FieldByName(QStringLiteral("GRACE_MINUTES"))->AsInteger(), 30);

    // Parameters bind by position.
    execute(*c, QStringLiteral("insert into demo_items (item_pkey, quantity) values ('p1', 7)"));
    // The name is given in lower case here and as TDemoItem.LoadByKey in a later test: query names
    // are found whatever their case.
    const QVariantList byKey =
        call(*c, QStringLiteral("QuorvelDatasetRetrievalService"),
             {QStringLiteral("tdemoitem.loadbykey"), QVariantList{QStringLiteral("p1")}, QString()});
    ASSERT_EQ(byKey.size(), 3);
    TkbmMemTable item;
    item.LoadFromVariant(byKey[1]);
    ASSERT_EQ(item.RecordCount(), 1);
    EXPECT_EQ(item.FieldByName(QStringLiteral("quantity"))->AsInteger(), 7);

    EXPECT_EQ(serverError([&] {
                  call(*c, QStringLiteral("QuorvelDatasetRetrievalService"),
                       {QStringLiteral("NoSuchQuery"), QVariantList(), QString()});
              }),
              QStringLiteral("Cannot find query 'NoSuchQuery'"));
    EXPECT_EQ(serverError([&] {
                  call(*c, QStringLiteral("QuorvelRevisionUpdaterService"), {QString(), QString()});
              }),
              QStringLiteral("A dataset name is required"));
}

TEST_P(ServerTest, AnAuditRowIsWrittenAndReadBack)
{
    // Each value carries its own index as text, so a value stored in the wrong column shows up in
    // the comparison below.
    auto c = NewClient();
    QVariantList values;
    for (int i = 0; i < 15; ++i)
        values << QStringLiteral("v%1").arg(i);
    // Index 6 is the success flag and takes a boolean. Index 11, the initials, is left empty to
    // show that an empty text is accepted.
    values[6] = true;
    values[11] = QString();
    EXPECT_EQ(serverError([&] { call(*c, QStringLiteral("LOG_AUDIT_SERVICE"), values.mid(0, 14)); }),
              QStringLiteral("An audit row takes 15 values, not 14"));
    c->Client.Request(QStringLiteral("LOG_AUDIT_SERVICE"), QString(), QString(), values);
    // The second row differs in the flag and in index 4, the topic's id, so the query for 'v4'
    // must find the first row alone.
    values[6] = false;
    values[4] = QStringLiteral("other topic");
    c->Client.Request(QStringLiteral("LOG_AUDIT_SERVICE"), QString(), QString(), values);

    auto q = std::make_unique<TMWClientQuery>();
    q->SetClient(&c->Client);
    q->SetSQL(QStringLiteral("select * from AUDIT where TOPICID = 'v4'"));
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    // SESSION_USER_NAME is not among the 15 values sent: the server adds it from the session, so
    // the caller does not choose it.
    const struct
    {
        const char* field;
        QString value;
    } expected[] = {
        {"USERID", QStringLiteral("v0")},       {"ITEMNAME", QStringLiteral("v1")},
        {"SITEID", QStringLiteral("v2")},       {"TOPIC", QStringLiteral("v3")},
        {"MESSAGESTR", QStringLiteral("v5")},   {"ERRORMSG", QStringLiteral("v7")},
        {"AUTHCODE", QStringLiteral("v8")},     {"EXTRATEXT", QStringLiteral("v9")},
        {"FULLNAME", QStringLiteral("v10")},    {"INITIALS", QString()},
        {"FORMCAPTION", QStringLiteral("v12")}, {"COMPCAPTION", QStringLiteral("v13")},
        {"ROLENAME", QStringLiteral("v14")},    {"SESSION_USER_NAME", TestUserName},
    };
    for (const auto& e : expected)
        EXPECT_EQ(q->FieldByName(QString::fromLatin1(e.field))->AsString(), e.value) << e.field;
    EXPECT_TRUE(q->FieldByName(QStringLiteral("SUCCESS"))->AsBoolean());
    // The time is added by the server as well, as a day number. The bound only tells a real
    // present-day time from zero.
    EXPECT_GT(q->FieldByName(QStringLiteral("DATETIME"))->AsFloat(), 40000.0);

    // Without a user nothing is audited.
    auto anonymous = NewClient(true, false);
    EXPECT_FALSE(serverError([&] { call(*anonymous, QStringLiteral("LOG_AUDIT_SERVICE"), values); }).isEmpty());
}

TEST_P(ServerTest, BusinessObjectRetrievalPackagesEachPartInOrder)
{
    // The numbers are positions in the call's arguments, counted from 0: {1} binds the second
    // argument, here 'p1', and the first goes unused. The message for a missing one counts from 1,
    // which is why it speaks of argument 2.
    RegisterBusinessObjectRetrieval(
        *m_server, QStringLiteral("RetrieveDemoItem"),
        {{QStringLiteral("TDemoItem.LoadByKey"), {1}}, {QStringLiteral("demo_lines_by_item"), {1}}});
    auto c = NewClient();
    execute(*c, QStringLiteral("insert into demo_items (item_pkey, quantity) values ('p1', 7)"));
    const QVariantList reply =
        call(*c, QStringLiteral("QuorvelBusinessObjectRetrievalService"),
             {QStringLiteral("unused"), QStringLiteral("p1")}, QStringLiteral("RetrieveDemoItem"));
    ASSERT_EQ(reply.size(), 3);
    EXPECT_TRUE(reply[0].toBool());
    const QVariantList item = reply[1].toList();
    // A package holds the data, the table it resolves to, the key field and the SQL it came from,
    // so the client can edit the rows and save them without knowing the query.
    ASSERT_EQ(item.size(), 4);
    EXPECT_EQ(item[1].toString(), QStringLiteral("demo_items"));
    EXPECT_EQ(item[2].toString(), QStringLiteral("item_pkey"));
    EXPECT_TRUE(item[3].toString().contains(QStringLiteral("from demo_items")));
    TkbmMemTable t;
    t.LoadFromVariant(item[0]);
    EXPECT_EQ(t.RecordCount(), 1);
    // No line was stored for the item, and its part still arrives as a full package.
    EXPECT_EQ(reply[2].toList().size(), 4);

    // An unknown key clears the flag but keeps the number of entries, so the positions in the
    // reply stay the same.
    const QVariantList none = call(*c, QStringLiteral("QuorvelBusinessObjectRetrievalService"),
                                   {QString(), QStringLiteral("missing")}, QStringLiteral("RetrieveDemoItem"));
    ASSERT_EQ(none.size(), 3);
    EXPECT_FALSE(none[0].toBool());
    EXPECT_EQ(serverError([&] {
                  call(*c, QStringLiteral("QuorvelBusinessObjectRetrievalService"), {QString()},
                       QStringLiteral("RetrieveDemoItem"));
              }),
              QStringLiteral("RetrieveDemoItem needs argument 2"));
}

TEST_P(ServerTest, BillingObjectsOfABookingAndOfAClientComeInOneCall)
{
    auto c = NewClient();
    // Each table gets rows under ids that tell their owner, such as 'sc-b100' for booking B100 and
    // 'sc-c7' for client C7, so the texts compared below show at once whose rows came back.
    const char* rows[] = {
        "insert into schedule (SCHEDULE_ID, SCHEDULE_STATE, RELATED_ITEM_ID, RELATED_ITEM_TYPE, SCHEDULE_TYPE) "
        "values ('s-b100', 3, 'B100', 'BOOKING', 'BILLING')",
        "insert into schedule_configuration (SCHEDULE_CONFIGURATION_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE, "
        "SCHEDULE_TYPE, "
        "FREQUENCY) values ('sc-b100', 'B100', 'BOOKING', 'BILLING', 'DAILY')",
        "insert into schedule_configuration (SCHEDULE_CONFIGURATION_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE, "
        "SCHEDULE_TYPE, "
        "FREQUENCY) values ('sc-c7', 'C7', 'CLIENT', 'BILLING', 'WEEKLY')",
        // Another client's and another booking's rows stay out.
        "insert into schedule_configuration (SCHEDULE_CONFIGURATION_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE, "
        "SCHEDULE_TYPE, "
        "FREQUENCY) values ('sc-c8', 'C8', 'CLIENT', 'BILLING', 'DAILY')",
        "insert into billing_configuration (BILLING_CONFIGURATION_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE, CONTRACT_AS) "
        "values ('bc-c7', 'C7', 'CLIENT', 0)",
        "insert into split_billing_booking_configuration (BOOKING_ID, SPLIT_BILL_BOOKING, THIRD_PARTY_ID) values "
        "('B100', -1, 'C9')",
        "insert into split_billing_client_configuration (ID, CLIENT_ID, DESC_ITEM_ID) values ('i1', 'C7', 'CDW')",
        "insert into split_billing_booking_charges_configuration (ID, BOOKING_ID, CHARGE_LINE_ID, CLIENT_ID) "
        "values ('l1', 'B100', '17', 'C9')",
        "insert into split_billing_booking_charges_configuration (ID, BOOKING_ID, CHARGE_LINE_ID, CLIENT_ID) "
        "values ('l2', 'B101', '18', 'C9')",
    };
    for (const char* sql : rows)
        execute(*c, QString::fromLatin1(sql));

    // Each package: the keys of its rows and the table it resolves to.
    auto packages = [&](const QString& AFunction, const QVariantList& AArgs) {
        // Boils a reply down to texts that can be compared in one go: "found" or "none", then one
        // text per package, such as "schedule:s-b100". A package without rows ends at the colon,
        // and several keys are joined by commas.
        const QVariantList reply = call(*c, QStringLiteral("QuorvelBusinessObjectRetrievalService"), AArgs, AFunction);
        QStringList result{reply.value(0).toBool() ? QStringLiteral("found") : QStringLiteral("none")};
        for (int i = 1; i < reply.size(); ++i) {
            const QVariantList package = reply[i].toList();
            TkbmMemTable t;
            t.LoadFromVariant(package.value(0));
            // The key field's name is taken from the package itself, so the comparison also proves
            // that it names a field of the data.
            const QString key = package.value(2).toString();
            QStringList keys;
            for (t.First(); !t.Eof(); t.Next())
                keys << t.FieldByName(key)->AsString();
            result << package.value(1).toString() + u':' + keys.join(u',');
        }
        return result;
    };
    // These two rows are not inserted by the test: they are the database's global settings and
    // come back after the booking's and the client's own.
    const QString globalSchedule = QStringLiteral("schedule_configuration:5c4e2a10-7b3d-4f61-9a2e-000000000001");
    const QString globalBilling = QStringLiteral("billing_configuration:5c4e2a10-7b3d-4f61-9a2e-000000000002");
    EXPECT_EQ(
        packages(QStringLiteral("RetrieveBookingBillingSchedule"), {QStringLiteral("B100"), QStringLiteral("C7")}),
        QStringList({QStringLiteral("found"), QStringLiteral("schedule:s-b100"),
                     QStringLiteral("schedule_configuration:sc-b100"), QStringLiteral("schedule_configuration:sc-c7"),
                     globalSchedule, QStringLiteral("billing_configuration:"),
                     QStringLiteral("billing_configuration:bc-c7"), globalBilling}));
    EXPECT_EQ(packages(QStringLiteral("RetrieveClientSchedules"), {QStringLiteral("C7")}),
              QStringList({QStringLiteral("found"), QStringLiteral("schedule_configuration:sc-c7"), globalSchedule,
                           QStringLiteral("billing_configuration:bc-c7"), globalBilling}));
    // The charge line 'l2' belongs to booking B101 and must not appear.
    EXPECT_EQ(
        packages(QStringLiteral("RetrieveSplitBillingConfigurations"), {QStringLiteral("B100"), QStringLiteral("C7")}),
        QStringList({QStringLiteral("found"), QStringLiteral("split_billing_booking_configuration:B100"),
                     QStringLiteral("split_billing_client_configuration:i1"),
                     QStringLiteral("split_billing_booking_charges_configuration:l1")}));
    // A booking and client with nothing of their own: no data follows.
    EXPECT_EQ(
        packages(QStringLiteral("RetrieveSplitBillingConfigurations"), {QStringLiteral("B999"), QStringLiteral("C0")})
            .first(),
        QStringLiteral("none"));
    // A value that looks like SQL is only a value.
    EXPECT_EQ(packages(QStringLiteral("RetrieveClientSchedules"), {QStringLiteral("C7' or '1'='1")}).value(1),
              QStringLiteral("schedule_configuration:"));
}
