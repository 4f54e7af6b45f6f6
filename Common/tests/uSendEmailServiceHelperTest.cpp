#include "CommonTestSupport.h"
#include "InProcessAppClient.h"
#include "TestDatabases.h"

#include "Common/uSendEmailServiceHelper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class SendEmailServiceHelperTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<TTestDatabase>(TSqlBackend::SQLite);
        ResetFramework();
        m_app = std::make_unique<TInProcessAppClient>(m_db->UrlText());
    }
    void TearDown() override
    {
        TSendEmailServiceHelper::FreeInstance();
        m_app.reset();
    }

    QByteArrayList Outbox()
    {
        QByteArrayList messages;
        const QDir dir(m_db->Dir() + QStringLiteral("/outbox"));
        for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::ReadOnly);
            messages << f.readAll();
        }
        return messages;
    }

    std::unique_ptr<TTestDatabase> m_db;
    std::unique_ptr<TInProcessAppClient> m_app;
};

TEST_F(SendEmailServiceHelperTest, SimpleSendThroughTheMailer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DailyDiary.xls"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("diary");
    }
    TSendEmailServiceHelper* helper = SendEmailServiceHelper();
    EXPECT_TRUE(helper->SendEmail(QStringLiteral("desk@hire.example"), QStringLiteral("boss@hire.example"),
                                  QStringLiteral("Daily Diary"), QStringLiteral("Please find the Daily Diary attached"),
                                  false, path, QString(), QString(), QStringLiteral("kept.pdf"),
                                  QStringLiteral("DAILY_DIARY")));
    EXPECT_TRUE(helper->SendEmail(QStringLiteral("desk@hire.example"), QStringLiteral("ann@client.example"),
                                  QStringLiteral("Hello"), QStringLiteral("No attachment"), false, QString(), QString(),
                                  QString(), QString(), QString()));
    // No recipient: the mailer refuses, and the helper says so without raising.
    EXPECT_FALSE(helper->SendEmail(QStringLiteral("desk@hire.example"), QString(), QStringLiteral("x"),
                                   QStringLiteral("x"), false, QString(), QString(), QString(), QString(), QString()));
    const QByteArrayList messages = Outbox();
    ASSERT_EQ(messages.size(), 2);
    const QByteArray& diary = messages[0].contains("Daily Diary") ? messages[0] : messages[1];
    EXPECT_TRUE(diary.contains("filename=\"DailyDiary.xls\""));
    EXPECT_FALSE(diary.contains("kept.pdf")) << "the further file name is not sent";

    try {
        helper->SendEmail(QStringLiteral("desk@hire.example"), QStringLiteral("ann@client.example"),
                          QStringLiteral("x"), QString(), false, dir.filePath(QStringLiteral("missing.pdf")), QString(),
                          QString(), QString(), QString());
        FAIL() << "a missing attachment was not reported";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File does not exist: ") + dir.filePath(QStringLiteral("missing.pdf")));
    }
    EXPECT_EQ(Outbox().size(), 2);

    try {
        TSendEmailServiceHelper second;
        FAIL();
    } catch (const ESendEmailServiceHelper& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TSendEmailServiceHelper"));
    }
}

} // namespace
