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
