#include "ServerFixture.h"
#include "ServerStatements.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A server whose messages go to an outbox folder, with booking Q1 of client QC1 at site HQ.
class QuoteEmailServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        m_server->Stop();
        TAppServerOptions o;
        // Any free port: the backends' cases run side by side.
        o.Port = 0;
        o.DatabaseUrl = m_db->UrlText();
        o.PasswordIterations = TestPasswordIterations;
        o.SyncCommits = TestSyncCommits;
        o.MailOutbox = m_outbox.path();
        m_server = std::make_unique<TAppServer>(o, m_key);
        m_server->Init();
        m_server->Start();
        CreateTestUser(*m_server);
        m_client = NewClient();
        Exec(
            QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Name2\", \"Title\", \"Client Type\") "
                           "values ('QC1', 'Hirer', 'Ada', 'Ms', 'P')"));
        Exec(QStringLiteral(
            "insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"InvoiceSite\", \"Required CO "
            "Date\", "
            "\"Required CO Time\", \"Required CI Date\", \"Required CI Time\", \"Required Group\", \"Gross Total\") "
            "values ('Q1', 'ENQUIRY', 'QC1', 'HQ', 45000, '09:00', 45003, '17:00', 'A', 132)"));
    }
    void Exec(const QString& sql, const QVariantList& values = {}) { ExecOnServer(m_client->Client, sql, values); }
    QVariantList Send(const QVariantList& AArgs)
    {
        return m_client->Client.Request(QStringLiteral("SendWebBookingEmail"), QString(), QString(), AArgs).toList();
    }
    static QVariantList Args(const QString& ABooking, const QString& ARecipient, const QString& ASender,
                             const QString& ASubject, const QString& ABody, const QString& AText = QString())
    {
        return {ABooking,
                true,
                QString(),
                ARecipient,
                AText,
                false,
                QStringLiteral("HQ"),
                false,
                ASender,
                ASubject,
                ABody,
                ABooking,
                QStringLiteral("BOOKING")};
    }
    QString Outbox()
    {
        const QDir outbox(m_outbox.path());
        const QStringList files = outbox.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Time);
        if (files.isEmpty())
            return QString();
        QFile f(outbox.filePath(files.first()));
        f.open(QIODevice::ReadOnly);
        // The headers as they stand, the body decoded.
        const QByteArray mail = f.readAll();
        const qsizetype split = mail.indexOf("\r\n\r\n");
        return QString::fromUtf8(mail.left(split)) + QStringLiteral("\n\n")
               + QString::fromUtf8(QByteArray::fromBase64(mail.mid(split + 4).replace("\r\n", "")));
    }
    QTemporaryDir m_outbox;
    std::unique_ptr<TTestClient> m_client;
};

TEST_P(QuoteEmailServicesTest, TheNamedTemplatesAreRenderedForTheBookingAndAMissingOneIsPlainText)
{
    struct TCase
    {
        const char* Name;
        QString Subject, Body, Text;
        QStringList Contains;
    };
    const TCase cases[] = {
        {"seeded templates",
         QStringLiteral("GENERAL_BOOKING_SUBJECT"),
         QStringLiteral("GENERAL_BOOKING"),
         QString(),
         {QStringLiteral("Subject: Your vehicle hire quote Q1"), QStringLiteral("Dear Ms Ada Hirer,"),
          QStringLiteral("group A vehicle"), QStringLiteral("comes to 132.00")}},
        {"no sender given",
         QStringLiteral("GENERAL_BOOKING_SUBJECT"),
         QStringLiteral("GENERAL_BOOKING"),
         QString(),
         {QStringLiteral("From: bookings@quorvel-hire.example")}},
        {"missing templates",
         QStringLiteral("NO_SUCH_SUBJECT"),
         QStringLiteral("NO_SUCH_BODY"),
         QStringLiteral("See you soon"),
         {QStringLiteral("Subject: Booking Q1"), QStringLiteral("See you soon"), QStringLiteral("Group A")}},
    };
    for (const TCase& c : cases) {
        const QString sender =
            QString::fromLatin1(c.Name) == u"no sender given" ? QString() : QStringLiteral("desk@hire.example");
        const QVariantList reply =
            Send(Args(QStringLiteral("Q1"), QStringLiteral("ada@client.example"), sender, c.Subject, c.Body, c.Text));
        ASSERT_EQ(reply.value(0).toString(), QStringLiteral("OK"))
            << c.Name << " " << qPrintable(reply.value(1).toString());
        const QString mail = Outbox();
        for (const QString& part : c.Contains)
            EXPECT_TRUE(mail.contains(part)) << c.Name << ": " << qPrintable(part) << "\n" << qPrintable(mail);
        EXPECT_FALSE(mail.contains(QStringLiteral("{{"))) << c.Name;
        for (const QString& f : QDir(m_outbox.path()).entryList({QStringLiteral("*.eml")}, QDir::Files))
            QFile::remove(m_outbox.filePath(f));
    }
}

TEST_P(QuoteEmailServicesTest, ARefusalAnswersItsReasonAndSendsNothing)
{
    const struct
    {
        const char* Name;
        QVariantList Args;
        QString Reason;
    } cases[] = {
        {"unknown booking",
         Args(QStringLiteral("NOPE"), QStringLiteral("ada@client.example"), QStringLiteral("desk@hire.example"), {},
              {}),
         QStringLiteral("Booking \"NOPE\" not found")},
        {"too few values", {QStringLiteral("Q1")}, QStringLiteral("SendWebBookingEmail expects 13 values")},
        {"an address that could add a header",
         Args(QStringLiteral("Q1"), QStringLiteral("ada@client.example\r\nBcc: x@evil.example"),
              QStringLiteral("desk@hire.example"), {}, {}),
         QString()},
    };
    for (const auto& c : cases) {
        const QVariantList reply = Send(c.Args);
        EXPECT_EQ(reply.value(0).toString(), QStringLiteral("ERROR")) << c.Name;
        if (!c.Reason.isEmpty())
            EXPECT_EQ(reply.value(1).toString(), c.Reason) << c.Name;
        EXPECT_FALSE(reply.value(1).toString().isEmpty()) << c.Name;
        EXPECT_EQ(Outbox(), QString()) << c.Name;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, QuoteEmailServicesTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);

} // namespace
