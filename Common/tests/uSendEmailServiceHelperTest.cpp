/*
 * Sends e-mail through the service helper against an in-process server on a test SQLite database
 * and checks what comes out at the other end. The fixture builds the database first, then the
 * server and its logged-on client; a send goes from the helper through that client to the server's
 * mailer. The first test reads the results back as .eml files from the outbox folder beside the
 * database. The second wraps the mailer's registered handler, so it can count calls and inspect
 * their arguments while the real mailer still answers.
 */
#include "CommonTestSupport.h"
#include "InProcessAppClient.h"
#include "TestDatabases.h"

#include "AppServer/AppServer.h"
#include "Common/uSendEmailServiceHelper.h"
#include "memtable/kbmMemTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class SendEmailServiceHelperTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The database has to exist before the client, because the in-process server is started on
        // its URL.
        m_db = std::make_unique<TTestDatabase>(TSqlBackend::SQLite);
        ResetFramework();
        m_app = std::make_unique<TInProcessAppClient>(m_db->UrlText());
    }
    void TearDown() override
    {
        // The helper is a singleton that outlives a single test, so it is freed here, while the
        // connection it was used with still exists.
        TSendEmailServiceHelper::FreeInstance();
        m_app.reset();
    }

    QByteArrayList Outbox()
    {
        QByteArrayList messages;
        // The files come sorted by name, which need not be the order of sending. A missing folder
        // gives an empty list, the same as no mail.
        const QDir dir(m_db->Dir() + QStringLiteral("/outbox"));
        for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::ReadOnly);
            messages << f.readAll();
        }
        return messages;
    }

    // Declared before m_app, so it is destroyed after it and the server never outlives its
    // database.
    std::unique_ptr<TTestDatabase> m_db;
    std::unique_ptr<TInProcessAppClient> m_app;
};

TEST_F(SendEmailServiceHelperTest, SimpleSendThroughTheMailer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DailyDiary.xls"));
    {
        // The inner block closes the file, so its bytes are on disk before the helper reads it.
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
    // Three sends, one refused, leave two messages. This must be an ASSERT, since the next line
    // indexes both.
    ASSERT_EQ(messages.size(), 2);
    // Picked by content because the outbox order is by file name; only the first send mentions the
    // Daily Diary.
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
    // Still two: the send that raised left no message behind.
    EXPECT_EQ(Outbox().size(), 2);

    try {
        // The instance obtained above is still alive, so constructing another one must raise.
        TSendEmailServiceHelper second;
        FAIL();
    } catch (const ESendEmailServiceHelper& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TSendEmailServiceHelper"));
    }
}

// What the mailer received and answered, seen through a handler wrapped around the real one.
TEST_F(SendEmailServiceHelperTest, SimpleSendHandsTheCallerWhatTheMailerDid)
{
    TServiceRegistry& services = m_app->Server().Services();
    const TServiceRegistry::Entry* real =
        services.Find(QStringLiteral("QUORVEL_MAILER_SERVICE"), QStringLiteral("QUORVEL_EMAIL"));
    ASSERT_NE(real, nullptr);
    // Copied out before Replace, because the entry pointed to belongs to the registry and may no
    // longer hold the original handler afterwards.
    const TServiceHandler mailer = real->Handler;
    QList<QVariantList> calls;
    services.Replace(
        QStringLiteral("QUORVEL_MAILER_SERVICE"), QStringLiteral("QUORVEL_EMAIL"),
        [&calls, mailer](TServiceContext& ctx, const QVariantList& args) {
            calls << args;
            return mailer(ctx, args);
        },
        TServiceRight::AnyUser());
    // Gives -1 when loading leaves the table closed, so a missing table differs from an empty one,
    // which gives 0. The format is declared before the table and so outlives it.
    const auto attachmentRows = [](const QVariant& AStream) {
        TkbmBinaryStreamFormat format;
        TkbmMemTable table;
        table.SetAllDataFormat(&format);
        table.LoadFromVariant(AStream);
        return table.Active() ? table.RecordCount() : -1;
    };
    QTemporaryDir dir;
    const struct
    {
        const char* Case;
        const char* To;
        const char* Attachment; // in the test's folder; empty: none
        bool Sent;
        const char* Error; // the start of the reason; empty: none
        int Calls;
        // The -1 of the missing-file case is never compared, as the loop moves on before that
        // check when no call is expected.
        int AttachmentRows; // of the last call
    } cases[] = {
        {"no attachment: an empty attachment table", "ann@client.example", "", true, "", 1, 0},
        {"the mailer refuses: false and its reason", "", "", false, "", 1, 0},
        {"a missing file: raises before any call", "ann@client.example", "missing.pdf", false,
         "File does not exist: ", 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        calls.clear();
        const QString attachment = *c.Attachment ? dir.filePath(QString::fromLatin1(c.Attachment)) : QString();
        // Seeded with a marker so that an untouched string shows up: success must clear it, and a
        // refusal must replace it with another, non-empty text.
        QString error = QStringLiteral("left from before");
        bool sent = false;
        QString raised;
        try {
            sent = SendEmailServiceHelper()->SendEmail(QStringLiteral("desk@hire.example"), QString::fromLatin1(c.To),
                                                       QStringLiteral("Subject"), QStringLiteral("Body"), false,
                                                       attachment, QString(), QString(), QString(), QString(), &error);
        } catch (const Exception& e) {
            raised = e.Message();
        }
        EXPECT_EQ(sent, c.Sent);
        EXPECT_EQ(calls.size(), c.Calls);
        // Without a call there is no last() to inspect, so only the exception text is checked: the
        // prefix from the table followed by the full path of the missing file.
        if (c.Calls == 0) {
            EXPECT_EQ(raised, QLatin1String(c.Error) + attachment);
            continue;
        }
        EXPECT_TRUE(raised.isEmpty()) << raised.toStdString();
        // The attachment table travels as the second argument of the mailer call.
        EXPECT_EQ(attachmentRows(calls.last().value(1)), c.AttachmentRows);
        if (c.Sent)
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        else
            EXPECT_TRUE(!error.isEmpty() && error != QStringLiteral("left from before"))
                << "the mailer's reason was lost: " << error.toStdString();
    }
}

} // namespace
