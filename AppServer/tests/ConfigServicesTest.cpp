#include "ServerFixture.h"

#include "middleware/mwExceptions.h"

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
    EXPECT_EQ(read(QStringLiteral("REMOTE_SUPPORT_APPLICATION_FILENAME"), QString()).toString(), QStringLiteral("QuorvelQS.exe"));
    EXPECT_EQ(read(QStringLiteral("NO_SUCH_KEY"), 17), QVariant(17));

    struct { QVariant value; const char* stored; } values[] = {
        {QStringLiteral("it's"), "it's"}, {42, "42"}, {2.5, "2.5"}, {true, "True"}, {false, "False"}, {QString(), ""},
    };
    for (const auto& v : values) {
        write(QStringLiteral("KEY"), v.value);
        EXPECT_EQ(read(QStringLiteral("KEY"), QStringLiteral("default")).toString(), QString::fromUtf8(v.stored)) << v.stored;
    }
    c->Client.Request(Service, QString(), QStringLiteral("ResetQuery"), {});
    EXPECT_EQ(read(QStringLiteral("KEY"), QStringLiteral("default")).toString(), QString());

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
        return anonymous->Client.Request(Service, QString(), QStringLiteral("ReadSetting"), {key, QString(), 0}).toString();
    };
    auto write = [&](const QString& key, const QVariant& value) {
        anonymous->Client.Request(Service, QString(), QStringLiteral("WriteSetting"), {key, value, 0});
    };
    const QString seeded = QStringLiteral("REMOTE_SUPPORT_APPLICATION_FILENAME");
    EXPECT_EQ(read(seeded), QStringLiteral("QuorvelQS.exe"));
    write(QStringLiteral("NEW_DEFAULT"), 5);   // the default-settings pass makes a missing row
    EXPECT_EQ(read(QStringLiteral("NEW_DEFAULT")), QStringLiteral("5"));
    write(seeded, QStringLiteral("QuorvelQS.exe"));   // and writes back what it read
    EXPECT_THROW(write(seeded, QStringLiteral("other.exe")), EMWServerError);
    EXPECT_EQ(read(seeded), QStringLiteral("QuorvelQS.exe"));

    auto user = NewClient();
    user->Client.Request(Service, QString(), QStringLiteral("WriteSetting"), {seeded, QStringLiteral("other.exe"), 0});
    EXPECT_EQ(read(seeded), QStringLiteral("other.exe"));
}
