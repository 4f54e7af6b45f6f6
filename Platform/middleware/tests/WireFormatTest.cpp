/*
 * Checks the wire formats of the middleware from the outside: Variant encoding, change lists,
 * sealed frames, the key file and messaging subjects. Most tests pair a round trip with inputs
 * that must be refused, often made by damaging a good encoding. Several damaged inputs depend on
 * exact byte positions, so a change of format means changing them too. The last test needs a
 * running hub and is skipped when no address is set.
 */
#include "SealByHand.h"

#include "memtable/kbmMemTable.h"
#include "middleware/mwChangeList.h"
#include "middleware/mwExceptions.h"
#include "middleware/mwFrame.h"
#include "middleware/mwKey.h"
#include "middleware/mwNats.h"
#include "middleware/mwVariantCodec.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <QtEndian>
#include <openssl/evp.h>
#include <zlib.h>

#include <sys/stat.h>

// A text travels as its UTF-8 bytes and comes back the same, whatever its letters.
TEST(VariantCodec, TextsOfAnyScriptTravelAsUtf8)
{
    // The texts cover the null and the empty string, pure ASCII, and texts where the encoder takes
    // over at the start, midway, or after a long ASCII run. The one outside the basic plane needs
    // a surrogate pair.
    const QList<QString> texts{QString(),
                               QStringLiteral(""),
                               QStringLiteral("plain"),
                               QStringLiteral("caf\u00e9"),
                               QStringLiteral("ASCII first, then \u6771\u4eac"),
                               QStringLiteral("\U0001F697 a car"),
                               QString(300, u'x') + QStringLiteral("\u00e9")};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        const QByteArray bytes = TMWVariantCodec::Encode(text);
        const QByteArray utf8 = text.toUtf8();
        // The five extra bytes are the tag and the four-byte length: "café" has five bytes of
        // UTF-8 and so encodes to ten.
        ASSERT_EQ(bytes.size(), 5 + utf8.size());
        EXPECT_EQ(bytes.mid(5), utf8);
        EXPECT_EQ(TMWVariantCodec::Decode(bytes).toString(), text);
    }
}

TEST(VariantCodec, MalformedInputIsRefused)
{
    const QByteArray good = TMWVariantCodec::Encode(QVariantList{QStringLiteral("abc"), 5});
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    // The array claims 0xFFFFFFFF elements with one byte left, and the string claims 4096 bytes
    // but has two. The string literal is split before "ab" because the letters would otherwise be
    // read as part of the hexadecimal escape.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() - 1)},
        {"trailing bytes", good + '\0'},
        {"unknown tag", QByteArray("\x7F", 1)},
        {"array longer than its bytes", QByteArray("\x20\xFF\xFF\xFF\xFF\x00", 6)},
        {"string longer than its bytes", QByteArray("\x08\x00\x00\x10\x00"
                                                    "ab",
                                                    7)},
        {"boolean out of range", QByteArray("\x0B\x02", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(TMWVariantCodec::Decode(c.bytes), EMWProtocolError);
    }
    QByteArray deep;
    // This writes 66 headers of one-element arrays. The outermost is at depth 0, so the last is at
    // depth 65, one past the limit, and is refused there.
    for (int i = 0; i <= TMWVariantCodec::MaxDepth + 1; ++i)
        deep += QByteArray("\x20\x00\x00\x00\x01", 5);
    deep += '\0';
    EXPECT_THROW(TMWVariantCodec::Decode(deep), EMWProtocolError);
    // A QUuid is a valid QVariant but has no tag, so the failure is a cast error and not a
    // protocol error.
    EXPECT_THROW(TMWVariantCodec::Encode(QVariant::fromValue(QUuid())), EVariantTypeCastError);
}

namespace {

// A table of three rows at its check point, then one modified, one deleted and one inserted.
std::unique_ptr<TkbmMemTable> changedTable()
{
    auto t = std::make_unique<TkbmMemTable>();
    t->FieldDefs().Add(QStringLiteral("K"), ftString, 10);
    t->FieldDefs().Add(QStringLiteral("N"), ftInteger);
    t->FieldDefs().Add(QStringLiteral("P"), ftCurrency);
    t->FieldDefs().Add(QStringLiteral("D"), ftDateTime);
    t->Open();
    // The rows are k0, k1 and k2. Field D is left unset, so that setting it later counts as a
    // change from null.
    for (int i = 0; i < 3; ++i) {
        t->Append();
        t->Fields()[0]->SetAsString(QStringLiteral("k%1").arg(i));
        t->Fields()[1]->SetAsInteger(i);
        t->Fields()[2]->SetAsCurrency(Currency::FromRaw(i * 10000));
        t->Post();
    }
    // The rows so far become the baseline; without this the three appended rows would count as
    // changes as well.
    t->CheckPoint();
    // The cursor decides which row is touched: k0 is edited in N and D, then Next moves to k1,
    // which is deleted.
    t->First();
    t->Edit();
    t->Fields()[1]->SetAsInteger(70);
    t->Fields()[3]->SetAsDateTime(TDateTime(45000.5));
    t->Post();
    t->Next();
    t->Delete();
    t->Append();
    t->Fields()[0]->SetAsString(QStringLiteral("new \u00e9"));
    t->Post();
    return t;
}

} // namespace

TEST(ChangeList, ChangesTravelWithOnlyTheChangedValuesAndTheirTypes)
{
    auto t = changedTable();
    const QByteArray bytes = TMWChangeList::Encode(*t);
    // The table's own list of changes serves as the reference, and the decoded changes must follow
    // it in the same order.
    const QList<TkbmChange> expected = t->GetChanges();
    ASSERT_EQ(expected.size(), 3);
    TMWChangeList::TReader reader(bytes, 4);
    TMWChangeList::TChange c;
    for (const TkbmChange& e : expected) {
        ASSERT_TRUE(reader.Next(c));
        EXPECT_EQ(c.Status, e.Status);
        EXPECT_EQ(c.OriginalValues, e.OriginalValues);
        // For a deleted row only the status and the original values are compared.
        if (e.Status == usDeleted)
            continue;
        ASSERT_EQ(c.Values.size(), 4);
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE(j);
            // Types are compared separately because QVariant equality converts between numeric
            // types, so an integer of another width would still compare equal.
            EXPECT_EQ(c.Values[j].metaType(), e.Values[j].metaType());
            EXPECT_EQ(c.Values[j], e.Values[j]);
        }
        if (e.Status == usModified)
            EXPECT_EQ(c.Changed, (std::vector<bool>{false, true, false, true}));
    }
    EXPECT_FALSE(reader.Next(c));
    // The modified row's unchanged key and price are not sent twice.
    EXPECT_EQ(bytes.count("k0"), 1);
}

TEST(ChangeList, MalformedInputIsRefused)
{
    const QByteArray good = TMWChangeList::Encode(*changedTable());
    // The reader is built and read to its end inside the lambda, so a refusal counts whether the
    // constructor or a later Next raises it.
    auto drain = [](const QByteArray& bytes, int columns) {
        TMWChangeList::TReader reader(bytes, columns);
        TMWChangeList::TChange c;
        while (reader.Next(c)) {}
    };
    QByteArray badStatus = good;
    // The offsets follow the encoded layout: the version is byte 0, the four-byte count of changes
    // starts at byte 5, and the status of the first change is byte 9.
    badStatus[9] = char(7);
    QByteArray lyingCount = good;
    qToBigEndian(quint32(1000000), lyingCount.data() + 5);
    QByteArray newer = good;
    newer[0] = char(TMWChangeList::Version + 1);
    struct Case
    {
        const char* what;
        QByteArray bytes;
        int columns;
    };
    const Case cases[] = {
        {"empty", QByteArray(), 4},
        {"newer version", newer, 4},
        {"other column count", good, 5},
        {"truncated", good.left(good.size() - 1), 4},
        {"trailing bytes", good + '\0', 4},
        {"count beyond its bytes", lyingCount, 4},
        {"unknown kind of change", badStatus, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(drain(c.bytes, c.columns), EMWProtocolError);
    }
    // The undamaged bytes must pass the same lambda, which shows that the refusals above come from
    // the damage.
    EXPECT_NO_THROW(drain(good, 4));
}

TEST(FrameSealer, FramesOpenOnlyOnceInOrderAndInTheirDirection)
{
    const TMWKey key = TMWKey::Generate();
    TMWFrameSealer client(key, TMWFrameSealer::ClientToServer);
    TMWFrameSealer server(key, TMWFrameSealer::ServerToClient);
    // The numbers vary but use few different characters, so the payload shrinks without collapsing
    // as a run of zeros would.
    QByteArray big;
    for (int i = 0; big.size() < 200000; ++i)
        big += QByteArray::number(i * 7919 % 100003) + ';';
    const QByteArray f1 = client.Seal(big);
    EXPECT_LT(f1.size(), big.size()); // compressed
    EXPECT_EQ(server.Open(f1), big);
    EXPECT_THROW(server.Open(f1), EMWProtocolError); // replayed
    const QByteArray f2 = client.Seal("two");
    const QByteArray f3 = client.Seal("three");
    // The second frame was never opened, so the third arrives ahead of its turn.
    EXPECT_THROW(server.Open(f3), EMWProtocolError); // out of order

    // A new pair starts its numbering afresh, independent of the frames refused above.
    TMWFrameSealer c2(key, TMWFrameSealer::ClientToServer);
    TMWFrameSealer s2(key, TMWFrameSealer::ServerToClient);
    const QByteArray reply = s2.Seal("reply");
    EXPECT_THROW(s2.Open(reply), EMWProtocolError); // reflected to its sender
    EXPECT_EQ(c2.Open(reply), QByteArray("reply"));

    // The pieces of a long message: each numbered, the flag readable only where it is expected.
    TMWFrameSealer c3(key, TMWFrameSealer::ClientToServer);
    TMWFrameSealer s3(key, TMWFrameSealer::ServerToClient);
    bool more = false;
    // Passing &more tells Open that pieces are expected. The flag is true for a piece with others
    // to follow and false for the last one.
    EXPECT_EQ(c3.Open(s3.Seal(QByteArray(1000, 'p'), true), &more), QByteArray(1000, 'p'));
    EXPECT_TRUE(more);
    EXPECT_EQ(c3.Open(s3.Seal("last"), &more), QByteArray("last"));
    EXPECT_FALSE(more);
    // The same kind of frame without &more must raise, or a caller could take one piece for the
    // whole message.
    EXPECT_THROW(c3.Open(s3.Seal("piece", true)), EMWProtocolError); // no pieces expected

    // With a limit of 1000 bytes a payload of 5000 is refused when sealing, although it would
    // compress well.
    TMWFrameSealer small(key, TMWFrameSealer::ClientToServer, 1000);
    EXPECT_THROW(small.Seal(QByteArray(5000, 'x')).size(), EMWProtocolError);
    // The directions match here, so the different key is the only reason left for the refusal.
    TMWFrameSealer other(TMWKey::Generate(), TMWFrameSealer::ServerToClient);
    EXPECT_THROW(other.Open(TMWFrameSealer(key, TMWFrameSealer::ClientToServer).Seal("x")), EMWProtocolError);
}

TEST(FrameSealer, APayloadMayNotUnpackToFarMoreThanItsWireSize)
{
    const TMWKey key = TMWKey::Generate();
    // What the sealer sends of a payload that shrinks past the limit: the payload as it is.
    TMWFrameSealer client(key, TMWFrameSealer::ClientToServer);
    TMWFrameSealer server(key, TMWFrameSealer::ServerToClient);
    const QByteArray zeros(1 << 20, '\0');
    const QByteArray sent = client.Seal(zeros);
    // The sealed frame is larger than its payload of 1048576 zeros, which shows that it was sent
    // uncompressed.
    EXPECT_GT(sent.size(), zeros.size());
    EXPECT_EQ(server.Open(sent), zeros);

    // A bomb: 32 MB of zeros in about 32 KB, announced as such.
    const QByteArray huge(32 << 20, '\0');
    // compressBound gives the worst-case size for the buffer; compress2 then sets len to the size
    // really used, and the array is cut to it.
    uLongf len = compressBound(uLong(huge.size()));
    QByteArray packed(qsizetype(len), Qt::Uninitialized);
    ASSERT_EQ(::compress2(reinterpret_cast<Bytef*>(packed.data()), &len,
                          reinterpret_cast<const Bytef*>(huge.constData()), uLong(huge.size()), 9),
              Z_OK);
    packed.resize(qsizetype(len));
    TMWFrameSealer fresh(key, TMWFrameSealer::ServerToClient);
    // A small uncompressed frame goes first, with 5 as the length of "hello". It proves that the
    // helper seals correctly, so the refusal below is due to the unpacked size and not to a badly
    // built frame.
    const QByteArray honest = SealByHand(key.Bytes(), 1, 5, false, "hello");
    EXPECT_EQ(fresh.Open(honest), QByteArray("hello")); // the hand-made frame is well formed
    EXPECT_THROW(fresh.Open(SealByHand(key.Bytes(), 2, quint32(huge.size()), true, packed)), EMWProtocolError);
}

TEST(InstallationKey, TheKeyFileIsPrivateAndMadeOnce)
{
    QTemporaryDir dir;
    // The conf folder does not exist yet, so this also covers its creation.
    const QString path = dir.filePath(QStringLiteral("conf/installation.key"));
    const TMWKey made = TMWKey::LoadOrGenerate(path);
    struct stat st
    {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file-type bits that st_mode holds beside the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The second call must read the existing file: a newly generated key would have other bytes,
    // and frames sealed with the first could no longer be opened.
    EXPECT_EQ(TMWKey::LoadOrGenerate(path).Bytes(), made.Bytes());
    // An existing key file is never overwritten, so generating at the same path raises.
    EXPECT_THROW(TMWKey::GenerateFile(path), EInOutError);

    ::chmod(QFile::encodeName(path).constData(), 0644);
    // Mode 0644 lets others read the file, which is enough for a refusal although the key in it is
    // still well formed.
    EXPECT_THROW(TMWKey::LoadFromFile(path), EInOutError);
    const QString bad = dir.filePath(QStringLiteral("bad.key"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Four digits instead of 64. The file is closed so that they reach the disk, and set to 0600
    // so that its content, not its permissions, causes the refusal.
    f.write("abcd\n");
    f.close();
    ::chmod(QFile::encodeName(bad).constData(), 0600);
    EXPECT_THROW(TMWKey::LoadFromFile(bad), EInOutError);
    EXPECT_THROW(TMWKey::LoadFromFile(dir.filePath(QStringLiteral("missing"))), EInOutError);
}

TEST(NatsSubjects, BlanksAreMappedAndComeBack)
{
    // "a%20b" already looks escaped and "100% sure" holds a bare percent sign; both come back
    // unchanged only because the percent sign is escaped as well.
    const char* subjects[] = {"Keep Alive", "MSG.EVENTING.QUORVEL", "a%20b", "100% sure", "MSG.>"};
    for (const char* s : subjects) {
        const QString subject = QString::fromUtf8(s);
        const QString wire = TMWNatsConnection::ToWireSubject(subject);
        EXPECT_FALSE(wire.contains(u' ')) << s;
        EXPECT_EQ(TMWNatsConnection::FromWireSubject(wire), subject) << s;
    }
    // The wildcard must reach the hub unescaped, or the subscription would match only a literal
    // name.
    EXPECT_EQ(TMWNatsConnection::ToWireSubject(QStringLiteral("MSG.>")), QStringLiteral("MSG.>"));
}

TEST(NatsConnection, PublishesAndReceivesOnASubjectWithBlanks)
{
    const QString url = qEnvironmentVariable("QUORVEL_TEST_NATS_URL");
    if (url.isEmpty())
        GTEST_SKIP() << "QUORVEL_TEST_NATS_URL is not set: the hub cases run under scripts/test.sh";
    TMWNatsConnection a, b;
    a.Connect(url);
    b.Connect(url);
    // The handler runs on the library's thread. It stores subject and data before releasing the
    // semaphore, so the test may read them once it has acquired it.
    QSemaphore got;
    QString subject;
    QByteArray data;
    b.Subscribe(QStringLiteral("Keep Alive"), [&](const QString& s, const QByteArray& d) {
        subject = s;
        data = d;
        got.release();
    });
    // The hub must know of the subscription before the other connection publishes, as it does not
    // keep messages for later subscribers.
    b.Flush();
    a.Publish(QStringLiteral("Keep Alive"), "Test");
    a.Flush();
    // The wait is limited to five seconds, so a lost message fails the test instead of hanging it.
    ASSERT_TRUE(got.tryAcquire(1, 5000));
    EXPECT_EQ(subject, QStringLiteral("Keep Alive"));
    EXPECT_EQ(data, QByteArray("Test"));
    EXPECT_THROW(TMWNatsConnection().Publish(QStringLiteral("x"), "y"), EMWException);
}
