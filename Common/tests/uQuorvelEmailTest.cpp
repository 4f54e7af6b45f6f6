/*
 * Exercises the e-mail record first on its own and then through the mailer service. The first
 * group of tests fills a record with its setters, posts the pending row, reads the fields back,
 * and adds attachments from files and from a stream. The second group packs the e-mail table and
 * the attachment table into variants, passes them through the service helper and reads the
 * resulting .eml files from the outbox folder beside the test database. Pending edits have to be
 * posted before a record is packed, which Send does for its callers.
 */
#include "CommonTestSupport.h"
#include "InProcessAppClient.h"
#include "TestDatabases.h"

#include "Common/uQuorvelEmail.h"
#include "Common/uQuorvelServiceHelper.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

bool IsLowerGuid(const QString& AText)
{
    // Static, so the pattern is built once and shared by later calls. The anchors make the whole
    // text count: a GUID in braces or with upper-case digits does not match.
    static const QRegularExpression guid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return guid.match(AText).hasMatch();
}

QString WriteFile(const QTemporaryDir& ADir, const QString& AName, const QByteArray& AData)
{
    // The folder goes when the caller's QTemporaryDir is destroyed, so the returned path is good
    // only as long as that object lives.
    const QString path = ADir.filePath(AName);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(AData);
    // The QFile destructor closes and flushes on return, so the caller can hand the path on at
    // once.
    return path;
}

// Components need the framework's error-controller class.
class QuorvelEmailTest : public testing::Test
{
protected:
    void SetUp() override { ResetFramework(); }
};

TEST_F(QuorvelEmailTest, ANewRecordHasOneRowWithItsKeyAndTheSettersEditIt)
{
    TQuorvelEmail email;
    TkbmMemTable* t = email.Table();
    // ASSERT rather than EXPECT, because the next lines index the field list up to 10 and a
    // shorter list would be read past its end.
    ASSERT_EQ(t->FieldCount(), 11);
    EXPECT_EQ(t->Fields()[0]->FieldName(), QStringLiteral("ID"));
    EXPECT_EQ(t->Fields()[10]->FieldName(), QStringLiteral("SOURCE_TYPE"));
    EXPECT_EQ(t->FieldByName(QStringLiteral("CONTENT"))->DataType(), ftMemo);
    EXPECT_TRUE(IsLowerGuid(email.GetPkey())) << qPrintable(email.GetPkey());
    // Kept to show further down that the setters and the post leave the generated key alone.
    const QString key = email.GetPkey();

    email.SetFrom(QStringLiteral("desk@hire.example"));
    email.SetTo(QStringLiteral("ann@client.example"));
    email.SetCC(QStringLiteral("cc@client.example"));
    email.SetBCC(QStringLiteral("audit@hire.example"));
    email.SetSubject(QStringLiteral("Your booking"));
    email.SetSourceType(QStringLiteral("BOOKING"));
    // The order matters: SetPlainContent follows and has to turn this flag off again, which the
    // check on HTML below depends on.
    email.SetHTML(true);
    email.SetPlainContent(QStringLiteral("Dear Ann"));
    // Eight setters have run by now. One row in browse state afterwards shows that they shared a
    // row instead of appending.
    email.PostPending();
    EXPECT_EQ(t->State(), dsBrowse);
    ASSERT_EQ(t->RecordCount(), 1);
    EXPECT_EQ(email.GetPkey(), key);
    EXPECT_EQ(email.GetFieldAsString(QStringLiteral("TO"), t), QStringLiteral("ann@client.example"));
    EXPECT_EQ(email.GetFieldAsString(QStringLiteral("SOURCE_TYPE"), t), QStringLiteral("BOOKING"));
    EXPECT_EQ(email.GetFieldAsString(QStringLiteral("CONTENT"), t), QStringLiteral("Dear Ann"));
    EXPECT_FALSE(email.GetFieldAsBoolean(QStringLiteral("HTML"), t)) << "plain content after HTML";
    EXPECT_TRUE(email.GetFieldAsString(QStringLiteral("FROM_NAME"), t).isEmpty());

    // A later setter edits the same row again.
    email.SetSubject(QStringLiteral("Changed"));
    // A caller's key replaces the generated one as it stands; it need not look like a GUID.
    email.SetID(QStringLiteral("own-id"));
    email.PostPending();
    EXPECT_EQ(t->RecordCount(), 1);
    EXPECT_EQ(email.GetPkey(), QStringLiteral("own-id"));
    // Both objects hold a memory table and no query, so asking for the query fails as a bad cast
    // instead of returning null.
    EXPECT_THROW(email.GetQuery(), EInvalidCast);
    EXPECT_THROW(email.Attachment()->GetQuery(), EInvalidCast);
}

TEST_F(QuorvelEmailTest, AttachmentsAreNamedAfterTheirFileAndAMissingFileAddsNothing)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("fleet.csv"), QByteArray("reg,miles\r\n"));
    TQuorvelEmail email;
    email.AddAttachment(path);
    // The same path twice gives two rows: the file name is no key, and the rows are told apart by
    // their generated IDs.
    email.AddAttachment(path);
    TkbmMemTable* files = email.Attachment()->Table();
    ASSERT_EQ(files->RecordCount(), 2);
    QStringList keys;
    for (files->First(); !files->Eof(); files->Next()) {
        EXPECT_EQ(files->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("fleet.csv"));
        // The CR LF at the end is part of the comparison, so a text-mode conversion on the way in
        // would show.
        EXPECT_EQ(files->FieldByName(QStringLiteral("BLOB"))->AsBytes(), QByteArray("reg,miles\r\n"));
        keys << files->FieldByName(QStringLiteral("ID"))->AsString();
    }
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_TRUE(IsLowerGuid(keys[0]) && IsLowerGuid(keys[1]));

    const QString missing = dir.filePath(QStringLiteral("gone.pdf"));
    try {
        email.AddAttachment(missing);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File does not exist: ") + missing);
    }
    // The count is still 2, so the failed call left no half-filled row behind.
    EXPECT_EQ(files->RecordCount(), 2);

    // A stream keeps the name it is given.
    QBuffer buffer;
    buffer.setData("x");
    // A QBuffer has to be open before it can be read, so this comes before the hand-over.
    buffer.open(QIODevice::ReadOnly);
    email.Attachment()->AddStream(QStringLiteral("note.txt"), &buffer);
    EXPECT_EQ(files->RecordCount(), 3);
    // A name without a file behind it is accepted here, while AddAttachment throws for a missing
    // file.
    email.AddAttachmentFileName(QStringLiteral("later.pdf"));
    EXPECT_EQ(email.AttachmentFileNames(), QStringList{QStringLiteral("later.pdf")});
    EXPECT_EQ(files->RecordCount(), 3) << "the file-name list is not sent";
}

class QuorvelEmailServiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The client is built from the database's URL text, so the database comes first. TearDown
        // goes the other way and drops the client while the database still exists.
        m_db = std::make_unique<TTestDatabase>(TSqlBackend::SQLite);
        ResetFramework();
        m_app = std::make_unique<TInProcessAppClient>(m_db->UrlText());
    }
    void TearDown() override { m_app.reset(); }

    // The hand-over the mailer helper makes: pending rows posted, both tables whole.
    QVariantList Send(TQuorvelEmail& AEmail)
    {
        AEmail.PostPending();
        TQuorvelServiceHelper helper;
        return helper
            .Call(QStringLiteral("QUORVEL_MAILER_SERVICE"), QString(), QStringLiteral("QUORVEL_EMAIL"),
                  {AEmail.Table()->SaveToVariant(), AEmail.Attachment()->Table()->SaveToVariant()})
            .toList();
    }
    // Reads whole messages in file-name order. A folder that does not exist yet gives an empty
    // list.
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

TEST_F(QuorvelEmailServiceTest, TheServerTakesTheRecordWithAndWithoutAttachments)
{
    QTemporaryDir dir;
    // The space in the name makes the quoting of the filename parameter part of the test.
    const QString path = WriteFile(dir, QStringLiteral("invoice 17.pdf"), QByteArray("%PDF-1.4"));
    TQuorvelEmail withFile;
    withFile.SetFrom(QStringLiteral("desk@hire.example"));
    withFile.SetTo(QStringLiteral("ann@client.example"));
    withFile.SetSubject(QStringLiteral("Invoice 17"));
    withFile.SetPlainContent(QStringLiteral("Attached."));
    withFile.AddAttachment(path);
    QVariantList reply = Send(withFile);
    ASSERT_EQ(reply.value(0).toString(), QStringLiteral("OK")) << qPrintable(reply.value(1).toString());

    // No attachment: an empty but valid table.
    TQuorvelEmail bare;
    bare.SetFrom(QStringLiteral("desk@hire.example"));
    bare.SetTo(QStringLiteral("bob@client.example"));
    bare.SetSubject(QStringLiteral("Reminder"));
    bare.SetContent(QStringLiteral("<p>Due back today</p>"));
    // Set after the content here, so the flag still stands when the record is packed and the
    // message goes out as HTML.
    bare.SetHTML(true);
    reply = Send(bare);
    ASSERT_EQ(reply.value(0).toString(), QStringLiteral("OK")) << qPrintable(reply.value(1).toString());

    const QByteArrayList messages = Outbox();
    ASSERT_EQ(messages.size(), 2);
    // File-name order need not be sending order, so the two messages are told apart by the subject
    // of the first.
    const QByteArray& first = messages[0].contains("Invoice 17") ? messages[0] : messages[1];
    const QByteArray& second = messages[0].contains("Invoice 17") ? messages[1] : messages[0];
    EXPECT_TRUE(first.contains("filename=\"invoice 17.pdf\""));
    EXPECT_FALSE(first.contains(dir.path().toUtf8())) << "the local folder travels";
    // The attachment travels base64-encoded: the eight bytes %PDF-1.4 appear as JVBERi0xLjQ=.
    EXPECT_TRUE(first.contains(QByteArray("%PDF-1.4").toBase64()));
    EXPECT_TRUE(second.contains("Content-Type: text/html; charset=UTF-8"));
    // Without attachments the message is a single part, so the empty attachment table must not
    // lead to a multipart wrapper.
    EXPECT_FALSE(second.contains("multipart"));

    // A record without a recipient is not sent, and says why.
    TQuorvelEmail nobody;
    nobody.SetFrom(QStringLiteral("desk@hire.example"));
    reply = Send(nobody);
    EXPECT_EQ(reply.value(0).toString(), QStringLiteral("ERROR"));
    EXPECT_EQ(reply.value(1).toString(), QStringLiteral("The e-mail has no recipient"));
    // Still the two messages from above: the refused record wrote no file.
    EXPECT_EQ(Outbox().size(), 2);
}

} // namespace
