/*
 * Tests the path of an e-mail from the parsing of its addresses to its delivery through a relay or
 * into an outbox folder. The first group of tests calls the message class directly; the
 * fixture-based ones start a server, log a client on and send requests whose arguments are tables
 * streamed into variants, as the real client does. They then judge both ends: the reply the client
 * gets, and the commands, messages, files or database rows that result. A relay has to exist
 * before the server is started, because its port or URL goes into the options the server is built
 * with.
 */
#include "LocalSmtpServer.h"
#include "ServerFixture.h"
#include "ServerStatements.h"
#include "StrictSmtpRelay.h"

#include "AppServer/MailDelivery.h"
#include "AppServer/MailMessage.h"
#include "contracts/ReportContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// Holds the values of one row of the e-mail table in a form the tests can copy and alter. FromName
// has a default, so only tests about the sender's name need to set it.
struct TEmailRow
{
    QString From, To, Cc, Bcc, Subject, Content;
    bool Html = false;
    QString FromName = QStringLiteral("Hire Desk");
};

// The two tables as the client's e-mail record streams them.
QVariantList EmailArgs(const TEmailRow& ARow, const QList<QPair<QString, QByteArray>>& AAttachments = {})
{
    // The tables are given this object's address, so it is declared first and outlives both of
    // them up to the SaveToVariant calls at the end.
    TkbmBinaryStreamFormat format;
    TkbmMemTable email;
    email.SetAllDataFormat(&format);
    for (const char* name : {"ID", "FROM", "FROM_NAME", "TO", "CC", "BCC", "SUBJECT"})
        email.FieldDefs().Add(QString::fromLatin1(name), ftString, 1000, false);
    email.FieldDefs().Add(QStringLiteral("CONTENT"), ftMemo, 0, false);
    email.FieldDefs().Add(QStringLiteral("HTML"), ftBoolean, 0, false);
    email.Open();
    email.Append();
    email.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    email.FieldByName(QStringLiteral("FROM"))->SetAsString(ARow.From);
    email.FieldByName(QStringLiteral("FROM_NAME"))->SetAsString(ARow.FromName);
    email.FieldByName(QStringLiteral("TO"))->SetAsString(ARow.To);
    email.FieldByName(QStringLiteral("CC"))->SetAsString(ARow.Cc);
    email.FieldByName(QStringLiteral("BCC"))->SetAsString(ARow.Bcc);
    email.FieldByName(QStringLiteral("SUBJECT"))->SetAsString(ARow.Subject);
    email.FieldByName(QStringLiteral("CONTENT"))->SetAsString(ARow.Content);
    email.FieldByName(QStringLiteral("HTML"))->SetAsBoolean(ARow.Html);
    email.Post();

    // Without attachments this table is still opened and streamed, with no rows, so the service
    // gets two arguments in every call. No row fills the ID column.
    TkbmMemTable files;
    files.SetAllDataFormat(&format);
    files.FieldDefs().Add(QStringLiteral("ID"), ftString, 255, false);
    files.FieldDefs().Add(QStringLiteral("NAME"), ftString, 255, false);
    files.FieldDefs().Add(QStringLiteral("BLOB"), ftBlob, 0, false);
    files.Open();
    for (const auto& a : AAttachments) {
        files.Append();
        files.FieldByName(QStringLiteral("NAME"))->SetAsString(a.first);
        files.FieldByName(QStringLiteral("BLOB"))->SetAsBytes(a.second);
        files.Post();
    }
    // The order is part of the call: the e-mail first, then its attachments.
    return {email.SaveToVariant(), files.SaveToVariant()};
}

// The sound starting point that tests spoil one field at a time. It has two To recipients parted
// by a semicolon, one with a display name, and one Bcc, so unchanged it gives three envelope
// recipients. A test that wants no recipient, or a single one, has to clear Bcc as well.
TEmailRow Plain()
{
    TEmailRow r;
    r.From = QStringLiteral("desk@hire.example");
    r.To = QStringLiteral("Ann Driver <ann@client.example>; bob@client.example");
    r.Bcc = QStringLiteral("audit@hire.example");
    r.Subject = QStringLiteral("Your booking");
    r.Content = QStringLiteral("Dear Ann");
    return r;
}

// A server on SQLite with the given mail options and a logged-on in-process client.
class MailerServiceTest : public testing::Test
{
protected:
    // Builds, initialises and starts the server before the client is made, since the client takes
    // a raw pointer to it. Server and client share m_key. A test calls this itself, after its
    // relay is up, rather than having it run in SetUp.
    void Start(const std::function<void(TAppServerOptions&)>& AConfigure = {})
    {
        m_key = TMWKey::Generate();
        TAppServerOptions o;
        o.Listen = false;
        o.DatabaseUrl = m_db.UrlText();
        o.PasswordIterations = TestPasswordIterations;
        o.SyncCommits = TestSyncCommits;
        // Runs after the defaults are set, so a test can override them, and before the server is
        // built from the options. It is called at once, so lambdas may capture a local relay by
        // reference.
        if (AConfigure)
            AConfigure(o);
        m_server = std::make_unique<TAppServer>(o, m_key);
        m_server->Init();
        m_server->Start();
        m_client = std::make_unique<TTestClient>(m_key, 0, m_server.get());
        m_client->Pool.Activate(QStringLiteral("test"));
        LogOnTestUser(*m_server, m_client->Pool);
    }
    void TearDown() override
    {
        // The client goes first because it holds a plain pointer to the server. A test that skips
        // before Start leaves m_server null, and TearDown runs even then, hence the check.
        m_client.reset();
        if (m_server)
            m_server->Stop();
    }
    // Returns the service's reply as a list: the status, "OK" or "ERROR", and then the reason. A
    // reply that is no list becomes an empty one, so callers check the size before indexing or
    // read with value(), which gives an empty text for a missing item.
    QVariantList Send(const QVariantList& AArgs)
    {
        return m_client->Client
            .Request(QStringLiteral("QUORVEL_MAILER_SERVICE"), QString(), QStringLiteral("QUORVEL_EMAIL"), AArgs)
            .toList();
    }

    // The invoices of the batch, as the billing list sends them.
    QVariantList EmailInvoices(const QList<QPair<QString, QString>>& AInvoices, const QString& AEmail)
    {
        TkbmBinaryStreamFormat format;
        TkbmMemTable batch;
        batch.SetAllDataFormat(&format);
        for (const char* name : {"INVOICE_ID", "INVOICE_NO", "EMAIL", "CC_EMAIL"})
            batch.FieldDefs().Add(QString::fromLatin1(name), ftString, 100, false);
        batch.FieldDefs().Add(QStringLiteral("EMAILED"), ftBoolean, 0, false);
        batch.Open();
        for (const auto& [id, number] : AInvoices) {
            batch.Append();
            batch.FieldByName(QStringLiteral("INVOICE_ID"))->SetAsString(id);
            batch.FieldByName(QStringLiteral("INVOICE_NO"))->SetAsString(number);
            batch.FieldByName(QStringLiteral("EMAIL"))->SetAsString(AEmail);
            batch.Post();
        }
        using namespace ReportContract::EmailInvoiceReports;
        return m_client->Client.Request(Call.Service(), Call.Version(), Call.Function(), Args(batch.SaveToVariant()))
            .toList();
    }

    // Members are destroyed in reverse order, so the database declared here outlives the server
    // and the client that work on it.
    TTestDatabase m_db{TSqlBackend::SQLite};
    TMWKey m_key;
    std::unique_ptr<TAppServer> m_server;
    std::unique_ptr<TTestClient> m_client;
};

TEST(MailMessageTest, AddressesThatCouldChangeHeadersOrCommandsAreRefused)
{
    // Address and Name count only where Valid is true; for the other cases the parser has to
    // throw, and the loop moves on without reading them.
    struct Case
    {
        const char* Text;
        bool Valid;
        const char* Address;
        const char* Name;
    } cases[] = {
        {"ann@client.example", true, "ann@client.example", ""},
        {"  Ann Driver <ann@client.example> ", true, "ann@client.example", "Ann Driver"},
        {"\"Driver, Ann\" <ann@client.example>", true, "ann@client.example", "Driver, Ann"},
        {"ann", false, "", ""},
        {"@client.example", false, "", ""},
        {"ann@client.example\r\nBcc: eve@evil.example", false, "", ""},
        {"ann@client.example> NOTIFY=NEVER", false, "", ""},
        {"<ann@client.example>\r\nRCPT TO:<eve@evil.example>", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        if (!c.Valid) {
            EXPECT_THROW(TMailMessage::ParseMailbox(QString::fromLatin1(c.Text)), Exception);
            continue;
        }
        const TMailbox m = TMailMessage::ParseMailbox(QString::fromLatin1(c.Text));
        EXPECT_EQ(m.Address, QString::fromLatin1(c.Address));
        EXPECT_EQ(m.Name, QString::fromLatin1(c.Name));
    }
    // Both separators, a comma inside a quoted name, empty items skipped.
    const QList<TMailbox> list =
        TMailMessage::ParseAddressList(QStringLiteral("a@x.example; \"B, C\" <b@x.example>,,c@x.example;"));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[1].Address, QStringLiteral("b@x.example"));
    EXPECT_EQ(list[2].Address, QStringLiteral("c@x.example"));
}

// Covers what Compose writes from fields that are filled directly, without going through the
// parser. Its argument decides whether a Bcc header appears: false for text that must not reveal
// blind copies, true for text that keeps them.
TEST(MailMessageTest, HeadersStayOneLineAndAttachmentsShowTheirBareName)
{
    TMailMessage m;
    m.From = {QStringLiteral("Hire Desk"), QStringLiteral("desk@hire.example")};
    m.To = {{QString(), QStringLiteral("ann@client.example")}};
    m.Bcc = {{QString(), QStringLiteral("audit@hire.example")}};
    m.Subject = QStringLiteral("Invoice\r\nBcc: eve@evil.example");
    m.Content = QStringLiteral("Körper");
    m.Attachments = {{QStringLiteral("C:\\Exports\\day sheet.csv"), QByteArray("a,b\r\n")},
                     {QStringLiteral("/tmp/Übersicht.pdf"), QByteArray("%PDF")}};
    const QByteArray sent = m.Compose(false);
    // CR and LF each become a space, which is why two spaces stand before "Bcc:". The text stays
    // part of the subject and no new header line begins.
    EXPECT_TRUE(sent.contains("\r\nSubject: Invoice  Bcc: eve@evil.example\r\n")) << sent.constData();
    // Guards two things at once: the real blind copy must stay out of this form, and the subject's
    // text must not have started a line of its own.
    EXPECT_FALSE(sent.contains("\r\nBcc:"));
    EXPECT_TRUE(sent.contains("From: \"Hire Desk\" <desk@hire.example>\r\n"));
    EXPECT_TRUE(sent.contains("filename=\"day sheet.csv\""));
    EXPECT_TRUE(sent.contains("filename*=UTF-8''%C3%9Cbersicht.pdf"));
    EXPECT_FALSE(sent.contains("Exports"));
    EXPECT_TRUE(sent.contains(QByteArray("Körper").toBase64()));
    EXPECT_TRUE(m.Compose(true).contains("\r\nBcc: audit@hire.example\r\n"));

    // A subject that is not ASCII travels as encoded words that decode to it.
    const QString subject = QStringLiteral("Buchung bestätigt – Fahrzeug übergeben, Rückgabe am Montag");
    const QByteArray encoded = TMailMessage::EncodeHeaderText(subject);
    QByteArray decoded;
    // Each line must hold exactly one encoded word; trimmed() removes the CR and the folding space
    // around it.
    for (QByteArray word : encoded.split('\n')) {
        word = word.trimmed();
        ASSERT_TRUE(word.startsWith("=?UTF-8?B?") && word.endsWith("?=")) << word.constData();
        EXPECT_LE(word.size(), 75);
        // The prefix =?UTF-8?B? has 10 characters and the suffix ?= has 2, so mid(10, size - 12)
        // is the Base64 payload. A word of 72 characters carries 60 of Base64, which is 45 bytes
        // of text.
        decoded += QByteArray::fromBase64(word.mid(10, word.size() - 12));
    }
    EXPECT_EQ(QString::fromUtf8(decoded), subject);

    // Lines holding encoded words keep to 76 characters, the header's name included.
    m.Subject = subject + subject;
    m.From.Name = QStringLiteral("Łódź Wypożyczalnia Samochodów – Biuro Obsługi Klienta");
    for (const QByteArray& line : m.Compose(false).split('\n'))
        if (line.contains("=?"))
            EXPECT_LE(line.trimmed().size(), 76) << line.constData();
}

// Covers the ways a mailbox can come about other than by parsing one text: from a separate name
// and address, or by filling the fields directly. The comma in a separate name is plain text and
// needs no quotes, and blanks or a tab at its ends are trimmed, while line breaks and other
// control characters inside make it throw.
TEST(MailMessageTest, NamesAndAddressesFromAnySourceAreOneMailbox)
{
    // A name held apart from its address.
    EXPECT_EQ(TMailMessage::MakeMailbox(QStringLiteral(" Smith, John\t"), QStringLiteral("js@hire.example")).Name,
              QStringLiteral("Smith, John"));
    for (const char* name : {"Hire\r\nBcc: eve@evil.example", "Hire\nDesk", "Hire\x01"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(TMailMessage::MakeMailbox(QString::fromLatin1(name), QStringLiteral("desk@hire.example")),
                     Exception);
    }
    // Each of these is more than one bare address: a second command line, a list, two @ signs, a
    // group and an address with a comment. The last two are legal header syntax, but an envelope
    // command takes a single address.
    for (const char* address :
         {"desk@hire.example\r\nRCPT TO:<eve@evil.example>", "desk@hire.example, eve@evil.example", "a@b@hire.example",
          "team: eve@evil.example;", "desk@hire.example (eve@evil.example)"}) {
        SCOPED_TRACE(address);
        EXPECT_THROW(TMailMessage::MakeMailbox(QString(), QString::fromLatin1(address)), Exception);
    }
    // A mailbox filled directly is checked before anything is sent.
    TMailMessage m;
    m.From = {QStringLiteral("Hire"), QStringLiteral("desk@hire.example\r\nRCPT TO:<eve@evil.example>")};
    m.To = {{QString(), QStringLiteral("ann@client.example")}};
    EXPECT_THROW(m.Validate(), Exception);
    // Only one field is wrong at each step. The address is sound again here, so the throw has to
    // come from the name; after that From is fully restored, so the last throw has to come from
    // Bcc.
    m.From = {QStringLiteral("Hire\r\nBcc: eve@evil.example"), QStringLiteral("desk@hire.example")};
    EXPECT_THROW(m.Validate(), Exception);
    m.From = {QStringLiteral("Hire"), QStringLiteral("desk@hire.example")};
    m.Bcc = {{QString(), QStringLiteral("eve@evil.example>\r\nDATA")}};
    EXPECT_THROW(m.Validate(), Exception);

    // Characters a file name cannot hold are replaced, none is cut.
    EXPECT_EQ(TMailMessage::FileNameFrom(QStringLiteral("Invoice PI1/2026\\07:A*?\"<>|.pdf")),
              QStringLiteral("Invoice PI1_2026_07_A______.pdf"));
}

// Follows one message through to the SMTP session and compares the envelope commands with the
// headers. The blind copy must be in the first and absent from the second.
TEST_F(MailerServiceTest, TheRelayGetsTheEnvelopeAndTheMessageWithItsAttachments)
{
    TLocalSmtpServer relay;
    Start([&](TAppServerOptions& o) { o.SmtpUrl = QStringLiteral("smtp://127.0.0.1:%1").arg(relay.Port()); });
    const QByteArray csv("reg,miles\r\nAB12CDE,1200\r\n");
    const QVariantList reply = Send(EmailArgs(Plain(), {{QStringLiteral("C:\\Exports\\fleet.csv"), csv}}));
    ASSERT_EQ(reply.size(), 2);
    EXPECT_EQ(reply[0].toString(), QStringLiteral("OK")) << qPrintable(reply[1].toString());

    const QList<TLocalSmtpServer::TSession> sessions = relay.WaitForSessions(1);
    ASSERT_EQ(sessions.size(), 1);
    const QStringList& commands = sessions[0].Commands;
    EXPECT_TRUE(commands.contains(QStringLiteral("MAIL FROM:<desk@hire.example>"))) << qPrintable(commands.join(u'|'));
    // The envelope has the bare addresses: Ann's display name appears only in the To header, and
    // Bcc is delivered to like the others.
    for (const char* to : {"ann@client.example", "bob@client.example", "audit@hire.example"})
        EXPECT_TRUE(commands.contains(QStringLiteral("RCPT TO:<%1>").arg(QLatin1String(to)))) << to;
    const QByteArray& data = sessions[0].Data;
    EXPECT_TRUE(data.contains("Subject: Your booking\r\n"));
    // The semicolon of the input has become a comma, and the header folds after it, with the next
    // line starting with a space.
    EXPECT_TRUE(data.contains("To: \"Ann Driver\" <ann@client.example>,\r\n bob@client.example\r\n"));
    EXPECT_FALSE(data.contains("audit@hire.example")) << "a blind copy shows in the headers";
    EXPECT_TRUE(data.contains("filename=\"fleet.csv\""));
    // The 25 bytes give 36 Base64 characters, few enough to sit unbroken on one line of the
    // message, so the encoded text can be searched for whole.
    EXPECT_TRUE(data.contains(csv.toBase64()));
}

TEST_F(MailerServiceTest, FailuresComeBackAsTheReason)
{
    TLocalSmtpServer relay;
    QTemporaryDir secrets;
    const QString passwordFile = secrets.filePath(QStringLiteral("relay.pw"));
    {
        // The inner block closes the file, which flushes it, before anything reads the password
        // from it.
        QFile f(passwordFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("s3cret-relay-pw\n");
    }
    Start([&](TAppServerOptions& o) { o.SmtpUrl = QStringLiteral("smtp://127.0.0.1:%1").arg(relay.Port()); });

    struct Case
    {
        const char* Name;
        TEmailRow Row;
        const char* Reason;
    } cases[] = {
        {"refused recipient",
         [] {
             TEmailRow r = Plain();
             r.To = QStringLiteral("refused@client.example");
             // With the audit address still in place one recipient would be accepted; clearing it
             // makes the refused one the only one.
             r.Bcc.clear();
             return r;
         }(),
         "did not take the e-mail"},
        {"no recipient",
         [] {
             TEmailRow r = Plain();
             r.To.clear();
             r.Bcc.clear();
             return r;
         }(),
         "The e-mail has no recipient"},
        {"no sender",
         [] {
             TEmailRow r = Plain();
             r.From.clear();
             return r;
         }(),
         "The e-mail has no sender"},
        {"injected recipient",
         [] {
             TEmailRow r = Plain();
             r.To = QStringLiteral("ann@client.example\r\nDATA");
             return r;
         }(),
         "Invalid e-mail address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QVariantList reply = Send(EmailArgs(c.Row));
        ASSERT_EQ(reply.size(), 2);
        EXPECT_EQ(reply[0].toString(), QStringLiteral("ERROR"));
        EXPECT_TRUE(reply[1].toString().contains(QLatin1String(c.Reason))) << qPrintable(reply[1].toString());
    }
    // The other three cases have to fail before a connection is opened. This count also fixes the
    // position of the log-on session checked further down, which must be the second.
    EXPECT_EQ(relay.WaitForSessions(1).size(), 1) << "only the refused recipient reaches the relay";

    // A relay that is not there; a log-on that the relay cannot protect with TLS.
    TMailMessage m;
    m.From.Address = QStringLiteral("desk@hire.example");
    m.To = {{QString(), QStringLiteral("ann@client.example")}};
    TMailDeliveryOptions gone;
    {
        // This server lives only to the end of the block. Its port was just in use and is now
        // without a listener, so the connection fails without guessing at a free port number.
        TLocalSmtpServer closed;
        gone.SmtpUrl = QStringLiteral("smtp://127.0.0.1:%1").arg(closed.Port());
    }
    EXPECT_THROW(TMailDelivery(gone).Deliver(m), Exception);
    TMailDeliveryOptions logOn;
    logOn.SmtpUrl = QStringLiteral("smtp://127.0.0.1:%1").arg(relay.Port());
    logOn.SmtpUser = QStringLiteral("hire");
    logOn.SmtpPasswordFile = passwordFile;
    // Written as try and catch rather than EXPECT_THROW because the message itself is checked: it
    // must not repeat any of the password, of which "s3cret" is the beginning.
    try {
        TMailDelivery(logOn).Deliver(m);
        ADD_FAILURE() << "sent without TLS";
    } catch (const Exception& e) {
        EXPECT_FALSE(e.Message().contains(QLatin1String("s3cret"))) << qPrintable(e.Message());
    }
    const QList<TLocalSmtpServer::TSession> sessions = relay.WaitForSessions(2);
    ASSERT_EQ(sessions.size(), 2);
    // The client may connect and greet, but with no TLS on offer it has to stop there, sending
    // neither credentials nor the message without them.
    for (const QString& command : sessions.last().Commands) {
        EXPECT_FALSE(command.startsWith(QLatin1String("AUTH"), Qt::CaseInsensitive)) << qPrintable(command);
        EXPECT_FALSE(command.startsWith(QLatin1String("MAIL"), Qt::CaseInsensitive)) << qPrintable(command);
    }
    // Neither a relay nor an outbox.
    EXPECT_THROW(TMailDelivery(TMailDeliveryOptions()).Deliver(m), Exception);
}

TEST_F(MailerServiceTest, WithoutARelayTheMessageIsWrittenToTheOutboxBesideTheDatabase)
{
    // No SmtpUrl is configured, which is what selects the outbox.
    Start();
    const QVariantList reply = Send(EmailArgs(Plain(), {{QStringLiteral("notes.txt"), QByteArray("hello")}}));
    ASSERT_EQ(reply.value(0).toString(), QStringLiteral("OK")) << qPrintable(reply.value(1).toString());
    const QDir outbox(m_db.Dir() + QStringLiteral("/outbox"));
    const QStringList files = outbox.entryList({QStringLiteral("*.eml")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile f(outbox.filePath(files[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("Subject: Your booking\r\n"));
    // The blind copy is written out here, unlike in the relayed text, because a file has no
    // envelope that could carry that recipient.
    EXPECT_TRUE(text.contains("\r\nBcc: audit@hire.example\r\n"));
    EXPECT_TRUE(text.contains(QByteArray("hello").toBase64()));
}

// What a user's own mail software reads: Python's e-mail package under its strict policy
// behind a real SMTP relay.
TEST_F(MailerServiceTest, StrictReadersSeeOneSenderWithItsNameAndTheWholeSubject)
{
    TStrictSmtpRelay relay;
    // Missing() gives the reason the relay cannot run, empty when it can. The test is then skipped
    // before Start, so the fixture has no server to stop.
    if (!relay.Missing().isEmpty())
        GTEST_SKIP() << qPrintable(relay.Missing());
    Start([&](TAppServerOptions& o) { o.SmtpUrl = relay.Url(); });
    // Long enough to need several encoded words. The car lies outside the basic plane, so it is
    // two QChars and four UTF-8 bytes, and a cut between its halves would not decode back to it.
    const QString subject = QStringLiteral("Buchung bestätigt – Fahrzeug übergeben, Rückgabe am Montag in Łódź ✓ 🚗");
    struct Case
    {
        // The name sent and the name a reader must see. They differ only in the first case, where
        // the tab inside the name arrives as a single space; in the others, quotes, colon, angle
        // brackets and letters outside ASCII have to survive as they are.
        QString FromName;
        QString Shown;
    } cases[] = {
        {QStringLiteral("Smith,\tJohn"), QStringLiteral("Smith, John")},
        {QStringLiteral("Desk: \"Main\" <Branch>"), QStringLiteral("Desk: \"Main\" <Branch>")},
        {QStringLiteral("Łódź Wypożyczalnia – Biuro"), QStringLiteral("Łódź Wypożyczalnia – Biuro")},
    };
    for (const Case& c : cases) {
        TEmailRow row = Plain();
        row.FromName = c.FromName;
        row.Subject = subject;
        const QVariantList reply =
            Send(EmailArgs(row, {{QStringLiteral("Übersicht, März.pdf"), QByteArray("%PDF-1.4 \x80\xff")}}));
        ASSERT_EQ(reply.value(0).toString(), QStringLiteral("OK")) << qPrintable(reply.value(1).toString());
    }
    const QList<QJsonObject> messages = relay.WaitForMessages(3);
    ASSERT_EQ(messages.size(), 3);
    // Messages are matched to cases by position, which works because each Send waits for its reply
    // before the next one starts.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(qPrintable(cases[i].Shown));
        const QJsonObject& m = messages[i];
        EXPECT_TRUE(m.value(QStringLiteral("defects")).toArray().isEmpty()) << qPrintable(QJsonDocument(m).toJson());
        EXPECT_TRUE(m.value(QStringLiteral("long_lines")).toArray().isEmpty()) << qPrintable(QJsonDocument(m).toJson());
        const QJsonArray from = m.value(QStringLiteral("from")).toArray();
        // Exactly one sender: an unquoted comma in "Smith, John" would be read as the end of a
        // first mailbox.
        ASSERT_EQ(from.size(), 1) << qPrintable(QJsonDocument(m).toJson());
        EXPECT_EQ(from[0].toArray()[0].toString(), cases[i].Shown);
        EXPECT_EQ(from[0].toArray()[1].toString(), QStringLiteral("desk@hire.example"));
        EXPECT_EQ(m.value(QStringLiteral("subject")).toString(), subject);
        EXPECT_EQ(m.value(QStringLiteral("mail_from")).toString(), QStringLiteral("desk@hire.example"));
        const QJsonArray attachments = m.value(QStringLiteral("attachments")).toArray();
        ASSERT_EQ(attachments.size(), 1);
        EXPECT_EQ(attachments[0].toArray()[0].toString(), QStringLiteral("Übersicht, März.pdf"));
        EXPECT_EQ(QByteArray::fromBase64(attachments[0].toArray()[1].toString().toLatin1()),
                  QByteArray("%PDF-1.4 \x80\xff"));
    }
}

TEST_F(MailerServiceTest, AnInjectedSenderNameOrAddressIsRefusedAndNothingIsDelivered)
{
    TStrictSmtpRelay relay;
    if (!relay.Missing().isEmpty())
        GTEST_SKIP() << qPrintable(relay.Missing());
    Start([&](TAppServerOptions& o) { o.SmtpUrl = relay.Url(); });
    TEmailRow name = Plain();
    name.FromName = QStringLiteral("Hire Desk\r\nBcc: eve@evil.example");
    TEmailRow address = Plain();
    // The text closes and reopens the angle brackets itself. Placed between < and > in MAIL FROM,
    // it would read as two complete command lines, the second naming another recipient.
    address.From = QStringLiteral("desk@hire.example>\r\nRCPT TO:<eve@evil.example");
    for (const TEmailRow& row : {name, address}) {
        const QVariantList reply = Send(EmailArgs(row));
        EXPECT_EQ(reply.value(0).toString(), QStringLiteral("ERROR"));
        EXPECT_TRUE(reply.value(1).toString().contains(QLatin1String("Invalid e-mail address")))
            << qPrintable(reply.value(1).toString());
    }
    // The next, sound message is the first the relay sees.
    TEmailRow sound = Plain();
    sound.Subject = QStringLiteral("sound");
    // Sending a good message afterwards avoids having to wait a set time to show that nothing
    // came: had either earlier one been delivered, it would be first in the list instead.
    ASSERT_EQ(Send(EmailArgs(sound)).value(0).toString(), QStringLiteral("OK"));
    const QList<QJsonObject> messages = relay.WaitForMessages(1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].value(QStringLiteral("subject")).toString(), QStringLiteral("sound"));
    EXPECT_FALSE(QJsonDocument(messages[0]).toJson().contains("evil"));
}

// The invoice's sender is the stored company: an address there that is not one mailbox fails
// every invoice, sends nothing and marks nothing e-mailed; a sound one sends the invoice under
// its whole number.
TEST_F(MailerServiceTest, TheInvoiceSenderFromTheCompanyDetailsIsParsedLikeAnyOther)
{
    TStrictSmtpRelay relay;
    if (!relay.Missing().isEmpty())
        GTEST_SKIP() << qPrintable(relay.Missing());
    Start([&](TAppServerOptions& o) { o.SmtpUrl = relay.Url(); });
    TMWPooledSimpleClient& client = m_client->Client;
    ExecOnServer(
        client,
        QStringLiteral(
            "insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\") values ('I1', 'PI1/2026-07', 10)"));
    // The update has no where clause and inserts nothing, so it relies on the database already
    // having a company row. The values fill :n and :a in list order.
    const auto setCompany = [&](const QString& AName, const QString& AAddress) {
        ExecOnServer(client, QStringLiteral("update COMPANY_DETAILS set COMPANY_NAME = :n, COMPANY_EMAIL_ADDRESS = :a"),
                     {AName, AAddress});
    };
    // Loads the invoice table out of the reply and reads the flag of its first row, which is
    // enough because each batch here holds one invoice.
    const auto emailed = [&](const QVariantList& AReply) {
        TkbmBinaryStreamFormat format;
        TkbmMemTable table;
        table.SetAllDataFormat(&format);
        table.LoadFromVariant(At(AReply, ReportContract::EmailInvoiceReports::Reply::Invoices));
        table.First();
        return table.FieldByName(QStringLiteral("EMAILED"))->AsBoolean();
    };
    const QString injected[] = {
        QStringLiteral("accounts@hire.example>\r\nRCPT TO:<eve@evil.example"),
        QStringLiteral("accounts@hire.example\r\nBcc: eve@evil.example"),
        QStringLiteral("accounts@hire.example, eve@evil.example"),
    };
    for (const QString& address : injected) {
        SCOPED_TRACE(qPrintable(address));
        setCompany(QStringLiteral("Hire Co"), address);
        const QVariantList reply = EmailInvoices({{QStringLiteral("I1"), QStringLiteral("PI1/2026-07")}},
                                                 QStringLiteral("ann@client.example"));
        EXPECT_TRUE(reply.value(0).toString().contains(QLatin1String("Invalid e-mail address")))
            << qPrintable(reply.value(0).toString());
        EXPECT_FALSE(emailed(reply));
    }
    // Now the address is sound and the name carries the line break, so the failure is down to the
    // name.
    setCompany(QStringLiteral("Hire Co\r\nBcc: eve@evil.example"), QStringLiteral("accounts@hire.example"));
    EXPECT_FALSE(emailed(
        EmailInvoices({{QStringLiteral("I1"), QStringLiteral("PI1/2026-07")}}, QStringLiteral("ann@client.example"))));
    // Checked after all four failed attempts, so a log row or a flag left by any one of them would
    // show. EMAILED is stored as -1 when set; comparing for "not -1" accepts both an unset and a
    // false value.
    EXPECT_EQ(ValueOnServer(client, QStringLiteral("select count(*) from INVOICE_LOG where INVOICE_ID = 'I1'")),
              QStringLiteral("0"));
    EXPECT_NE(ValueOnServer(client, QStringLiteral("select EMAILED from \"Invoice Header\" where INVOICE_ID = 'I1'")),
              QStringLiteral("-1"));

    // The same invoice is sent again, which shows that the failures left it in a state where it
    // can still go out. The comma and tab in the name test quoting and blanks, as for an ordinary
    // e-mail.
    setCompany(QStringLiteral("Smith,\tHire Co"), QStringLiteral("accounts@hire.example"));
    const QVariantList reply =
        EmailInvoices({{QStringLiteral("I1"), QStringLiteral("PI1/2026-07")}}, QStringLiteral("ann@client.example"));
    EXPECT_TRUE(reply.value(0).toString().isEmpty()) << qPrintable(reply.value(0).toString());
    EXPECT_TRUE(emailed(reply));
    const QList<QJsonObject> messages = relay.WaitForMessages(1);
    ASSERT_EQ(messages.size(), 1) << "only the sound sender's invoice reaches the relay";
    const QJsonObject& m = messages[0];
    EXPECT_TRUE(m.value(QStringLiteral("defects")).toArray().isEmpty()) << qPrintable(QJsonDocument(m).toJson());
    // The customer is the sole envelope recipient; nothing from the company details was added to
    // the list.
    EXPECT_EQ(m.value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{QStringLiteral("ann@client.example")});
    const QJsonArray from = m.value(QStringLiteral("from")).toArray();
    ASSERT_EQ(from.size(), 1);
    EXPECT_EQ(from[0].toArray()[0].toString(), QStringLiteral("Smith, Hire Co"));
    EXPECT_EQ(from[0].toArray()[1].toString(), QStringLiteral("accounts@hire.example"));
    const QJsonArray attachments = m.value(QStringLiteral("attachments")).toArray();
    ASSERT_EQ(attachments.size(), 1);
    // The slash in PI1/2026-07 becomes an underscore. Had the number been treated as a path, only
    // "2026-07.pdf" would be left.
    EXPECT_EQ(attachments[0].toArray()[0].toString(), QStringLiteral("Invoice PI1_2026-07.pdf"));
    EXPECT_TRUE(QByteArray::fromBase64(attachments[0].toArray()[1].toString().toLatin1()).startsWith("%PDF"));
    // The counterpart of the check after the failures: the stored flag changes only once the
    // invoice has been sent.
    EXPECT_EQ(ValueOnServer(client, QStringLiteral("select EMAILED from \"Invoice Header\" where INVOICE_ID = 'I1'")),
              QStringLiteral("-1"));
}

} // namespace
