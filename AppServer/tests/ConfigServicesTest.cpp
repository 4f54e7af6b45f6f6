/*
 * Drives a test server through client requests and checks how its configuration services store,
 * convert and guard settings. A request names a service, a version (left empty for the
 * configuration services), a function and an argument list, and the lambdas in the tests shorten
 * that call to a key and a value. Settings live on the server rather than in a client, so what one
 * client writes another reads back. Refusals arrive as EMWServerError. Steps within a test depend
 * on their order, since later expectations build on rows written earlier.
 */
#include "ServerFixture.h"

#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

const QString Service = QStringLiteral("QuorvelDBConfigRepositoryService");

} // namespace

TEST_P(ServerTest, TheConfigurationServiceReadsAndWritesSettingsByKey)
{
    auto c = NewClient();
    auto read = [&](const QString& key, const QVariant& def) {
        return c->Client.Request(Service, QString(), QStringLiteral("ReadSetting"), {key, def, 0});
    };
    auto write = [&](const QString& key, const QVariant& value) {
        c->Client.Request(Service, QString(), QStringLiteral("WriteSetting"), {key, value, 0});
    };
    // Seeded rows, and the default for a key without one.
    EXPECT_EQ(read(QStringLiteral("REMOTE_SUPPORT_APPLICATION_FILENAME"), QString()).toString(),
              QStringLiteral("QuorvelQS.exe"));
    EXPECT_EQ(read(QStringLiteral("NO_SUCH_KEY"), 17), QVariant(17));

    // Pairs a value with the text it must read back as. Booleans become the words True and False,
    // and an empty string counts as a stored value, so reading it must not fall back to the
    // default.
    struct
    {
        QVariant value;
        const char* stored;
    } values[] = {
        {QStringLiteral("it's"), "it's"}, {42, "42"}, {2.5, "2.5"}, {true, "True"}, {false, "False"}, {QString(), ""},
    };
    // The rounds share one key, so later writes must replace the value of the earlier ones. A lost
    // write would show up as the previous round's text, or as the word default if there were no
    // row.
    for (const auto& v : values) {
        write(QStringLiteral("KEY"), v.value);
        EXPECT_EQ(read(QStringLiteral("KEY"), QStringLiteral("default")).toString(), QString::fromUtf8(v.stored))
            << v.stored;
    }
    // The last round stored an empty text, and that is still the answer after ResetQuery: the
    // request neither removes the row nor brings the default back.
    c->Client.Request(Service, QString(), QStringLiteral("ResetQuery"), {});
    EXPECT_EQ(read(QStringLiteral("KEY"), QStringLiteral("default")).toString(), QString());

    // A try block instead of EXPECT_THROW, because the message is checked as well as the type.
    try {
        write(QString(), 1);
        FAIL() << "a setting without a key was stored";
    } catch (const EMWServerError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("A setting needs a key"));
    }
}

TEST_P(ServerTest, BeforeLogOnASettingCanBeMadeButNotChanged)
{
    auto anonymous = NewClient(true, false);
    auto read = [&](const QString& key) {
        return anonymous->Client.Request(Service, QString(), QStringLiteral("ReadSetting"), {key, QString(), 0})
            .toString();
    };
    auto write = [&](const QString& key, const QVariant& value) {
        anonymous->Client.Request(Service, QString(), QStringLiteral("WriteSetting"), {key, value, 0});
    };
    const QString seeded = QStringLiteral("REMOTE_SUPPORT_APPLICATION_FILENAME");
    EXPECT_EQ(read(seeded), QStringLiteral("QuorvelQS.exe"));
    // The default-settings pass makes a missing row with its default.
    write(QStringLiteral("REPORT_INTERNAL_INVOICE_QUOTE"), QStringLiteral("invoice\\proforma.fr3"));
    EXPECT_EQ(read(QStringLiteral("REPORT_INTERNAL_INVOICE_QUOTE")), QStringLiteral("invoice\\proforma.fr3"));
    EXPECT_THROW(write(QStringLiteral("NEW_DEFAULT"), 5), EMWServerError);
    // The refused write must leave no row behind: had 5 been stored, this would read 5 instead of
    // the empty default.
    EXPECT_EQ(read(QStringLiteral("NEW_DEFAULT")), QString());
    write(seeded, QStringLiteral("QuorvelQS.exe")); // and writes back what it read
    // The value decides, not the act of writing: the same key accepts its current text just above
    // and refuses a different one here.
    EXPECT_THROW(write(seeded, QStringLiteral("other.exe")), EMWServerError);
    EXPECT_EQ(read(seeded), QStringLiteral("QuorvelQS.exe"));

    // A logged-on client may make the change that was just refused, and the anonymous client sees
    // it at its next read.
    auto user = NewClient();
    user->Client.Request(Service, QString(), QStringLiteral("WriteSetting"), {seeded, QStringLiteral("other.exe"), 0});
    EXPECT_EQ(read(seeded), QStringLiteral("other.exe"));
}

// The delete is refused even to a logged-on client, and the read after it gets back the default it
// passed in, not a stored value for Password.
TEST_P(ServerTest, TheListOfSecretsIsTheServers)
{
    auto user = NewClient();
    // A client statement cannot empty the list of secrets.
    EXPECT_THROW(
        user->Client.Request(QStringLiteral("KBMMW_QUERY"), QStringLiteral("kbmMW_1.0"), QStringLiteral("EXECUTE"),
                             {QStringLiteral("delete from configuration_secret"), QVariantList(), QVariantList()}),
        EMWServerError);
    EXPECT_EQ(user->Client
                  .Request(Service, QString(), QStringLiteral("ReadSetting"),
                           {QStringLiteral("Password"), QStringLiteral("none"), 0})
                  .toString(),
              QStringLiteral("none"));
}

TEST_P(ServerTest, CountersAreDrawnInOneStatementByEveryClient)
{
    auto first = NewClient();
    auto second = NewClient();
    auto draw = [](auto& client, const char* key) {
        return client->Client.Request(Service, QString(), QStringLiteral("DrawCounter"), {QString::fromLatin1(key)})
            .toInt();
    };
    // Two clients drawing in turn never get the same number.
    QSet<int> drawn;
    // The draws alternate, so numbers handed out per client would clash. The set swallows
    // duplicates: one repeated number would leave 19 members and fail the comparison below.
    for (int i = 0; i < 10; ++i) {
        drawn.insert(draw(first, "NEXT_TEMPLATE_POSTING_NO"));
        drawn.insert(draw(second, "NEXT_TEMPLATE_POSTING_NO"));
    }
    EXPECT_EQ(drawn, QSet<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    // A counter set by hand goes on from there; an empty one starts at 0.
    first->Client.Request(Service, QString(), QStringLiteral("WriteSetting"),
                          {QStringLiteral("NEXT_INVOICE_EXPORT_SEQUENCE_NO"), 41, 0});
    // A draw answers the number held before the counter moves on: 41 was written, so 41 comes out,
    // not 42.
    EXPECT_EQ(draw(second, "NEXT_INVOICE_EXPORT_SEQUENCE_NO"), 41);
    first->Client.Request(Service, QString(), QStringLiteral("WriteSetting"),
                          {QStringLiteral("NEXT_INVOICE_EXPORT_SEQUENCE_NO"), QString(), 0});
    EXPECT_EQ(draw(first, "NEXT_INVOICE_EXPORT_SEQUENCE_NO"), 0);
    // Before log-on nothing is drawn.
    auto anonymous = NewClient(true, false);
    EXPECT_THROW(draw(anonymous, "NEXT_TEMPLATE_POSTING_NO"), EMWServerError);
}

TEST_P(ServerTest, TheClientConfigurationServiceGivesTypedValues)
{
    auto c = NewClient();
    // The function name takes the place of the key and no default is passed, so the fallback
    // values expected below come from the server.
    auto ask = [&](const char* function) {
        return c->Client.Request(QStringLiteral("ServerClientConfigManagerService"), QString(),
                                 QString::fromLatin1(function), {});
    };
    auto store = [&](const char* key, const QString& text) {
        c->Client.Request(Service, QString(), QStringLiteral("WriteSetting"), {QString::fromLatin1(key), text, 0});
    };
    EXPECT_EQ(ask("PrintBatchSize"), QVariant(50));
    EXPECT_EQ(ask("EMAIL_BCC_RENTAL_COMPANY"), QVariant(false));
    // The demonstration company sends its e-mails from its own address.
    EXPECT_EQ(ask("EMAIL_DEFAULT_FROM_EMAIL_ADDRESS"), QVariant(QStringLiteral("bookings@quorvel-hire.example")));
    store("PrintBatchSize", QStringLiteral("25"));
    store("EMAIL_BCC_RENTAL_COMPANY", QStringLiteral("True"));
    store("EMAIL_WEB_BOOKINGS_FROM_EMAIL_ADDRESS", QStringLiteral("web@example.org"));
    EXPECT_EQ(ask("PrintBatchSize"), QVariant(25));
    EXPECT_EQ(ask("EMAIL_BCC_RENTAL_COMPANY"), QVariant(true));
    EXPECT_EQ(ask("EMAIL_WEB_BOOKINGS_FROM_EMAIL_ADDRESS"), QVariant(QStringLiteral("web@example.org")));
    // Text that is not a number gives 50 again, neither the 25 stored before it nor an error.
    store("PrintBatchSize", QStringLiteral("many"));
    EXPECT_EQ(ask("PrintBatchSize"), QVariant(50));
    // An unknown name is an error here, whereas ReadSetting answers an unknown key with the
    // caller's default.
    EXPECT_THROW(ask("NO_SUCH_VALUE"), EMWServerError);
}
