#include "SealByHand.h"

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

TEST(VariantCodec, MalformedInputIsRefused)
{
    const QByteArray good = TMWVariantCodec::Encode(QVariantList{QStringLiteral("abc"), 5});
    struct Case { const char* what; QByteArray bytes; };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() - 1)},
        {"trailing bytes", good + '\0'},
        {"unknown tag", QByteArray("\x7F", 1)},
        {"array longer than its bytes", QByteArray("\x20\xFF\xFF\xFF\xFF\x00", 6)},
        {"string longer than its bytes", QByteArray("\x08\x00\x00\x10\x00" "ab", 7)},
        {"boolean out of range", QByteArray("\x0B\x02", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(TMWVariantCodec::Decode(c.bytes), EMWProtocolError);
    }
    QByteArray deep;
    for (int i = 0; i <= TMWVariantCodec::MaxDepth + 1; ++i)
        deep += QByteArray("\x20\x00\x00\x00\x01", 5);
    deep += '\0';
    EXPECT_THROW(TMWVariantCodec::Decode(deep), EMWProtocolError);
    EXPECT_THROW(TMWVariantCodec::Encode(QVariant::fromValue(QUuid())), EVariantTypeCastError);
}

TEST(FrameSealer, FramesOpenOnlyOnceInOrderAndInTheirDirection)
{
    const TMWKey key = TMWKey::Generate();
    TMWFrameSealer client(key, TMWFrameSealer::ClientToServer);
    TMWFrameSealer server(key, TMWFrameSealer::ServerToClient);
    QByteArray big;
    for (int i = 0; big.size() < 200000; ++i)
        big += QByteArray::number(i * 7919 % 100003) + ';';
    const QByteArray f1 = client.Seal(big);
    EXPECT_LT(f1.size(), big.size());   // compressed
    EXPECT_EQ(server.Open(f1), big);
    EXPECT_THROW(server.Open(f1), EMWProtocolError);   // replayed
    const QByteArray f2 = client.Seal("two");
    const QByteArray f3 = client.Seal("three");
    EXPECT_THROW(server.Open(f3), EMWProtocolError);   // out of order

    TMWFrameSealer c2(key, TMWFrameSealer::ClientToServer);
    TMWFrameSealer s2(key, TMWFrameSealer::ServerToClient);
    const QByteArray reply = s2.Seal("reply");
    EXPECT_THROW(s2.Open(reply), EMWProtocolError);    // reflected to its sender
    EXPECT_EQ(c2.Open(reply), QByteArray("reply"));

    // The pieces of a long message: each numbered, the flag readable only where it is expected.
    TMWFrameSealer c3(key, TMWFrameSealer::ClientToServer);
    TMWFrameSealer s3(key, TMWFrameSealer::ServerToClient);
    bool more = false;
    EXPECT_EQ(c3.Open(s3.Seal(QByteArray(1000, 'p'), true), &more), QByteArray(1000, 'p'));
    EXPECT_TRUE(more);
    EXPECT_EQ(c3.Open(s3.Seal("last"), &more), QByteArray("last"));
    EXPECT_FALSE(more);
    EXPECT_THROW(c3.Open(s3.Seal("piece", true)), EMWProtocolError);   // no pieces expected

    TMWFrameSealer small(key, TMWFrameSealer::ClientToServer, 1000);
    EXPECT_THROW(small.Seal(QByteArray(5000, 'x')).size(), EMWProtocolError);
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
    EXPECT_GT(sent.size(), zeros.size());
    EXPECT_EQ(server.Open(sent), zeros);

    // A bomb: 32 MB of zeros in about 32 KB, announced as such.
    const QByteArray huge(32 << 20, '\0');
    uLongf len = compressBound(uLong(huge.size()));
    QByteArray packed(qsizetype(len), Qt::Uninitialized);
    ASSERT_EQ(::compress2(reinterpret_cast<Bytef*>(packed.data()), &len, reinterpret_cast<const Bytef*>(huge.constData()),
                          uLong(huge.size()), 9), Z_OK);
    packed.resize(qsizetype(len));
    TMWFrameSealer fresh(key, TMWFrameSealer::ServerToClient);
    const QByteArray honest = SealByHand(key.Bytes(), 1, 5, false, "hello");
    EXPECT_EQ(fresh.Open(honest), QByteArray("hello"));   // the hand-made frame is well formed
    EXPECT_THROW(fresh.Open(SealByHand(key.Bytes(), 2, quint32(huge.size()), true, packed)), EMWProtocolError);
}

TEST(InstallationKey, TheKeyFileIsPrivateAndMadeOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("conf/installation.key"));
    const TMWKey made = TMWKey::LoadOrGenerate(path);
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(TMWKey::LoadOrGenerate(path).Bytes(), made.Bytes());
    EXPECT_THROW(TMWKey::GenerateFile(path), EInOutError);

    ::chmod(QFile::encodeName(path).constData(), 0644);
    EXPECT_THROW(TMWKey::LoadFromFile(path), EInOutError);
    const QString bad = dir.filePath(QStringLiteral("bad.key"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abcd\n");
    f.close();
    ::chmod(QFile::encodeName(bad).constData(), 0600);
    EXPECT_THROW(TMWKey::LoadFromFile(bad), EInOutError);
    EXPECT_THROW(TMWKey::LoadFromFile(dir.filePath(QStringLiteral("missing"))), EInOutError);
}

TEST(NatsSubjects, BlanksAreMappedAndComeBack)
{
    const char* subjects[] = {"Keep Alive", "MSG.EVENTING.QUORVEL", "a%20b", "100% sure", "MSG.>"};
    for (const char* s : subjects) {
        const QString subject = QString::fromUtf8(s);
        const QString wire = TMWNatsConnection::ToWireSubject(subject);
        EXPECT_FALSE(wire.contains(u' ')) << s;
        EXPECT_EQ(TMWNatsConnection::FromWireSubject(wire), subject) << s;
    }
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
    QSemaphore got;
    QString subject;
    QByteArray data;
    b.Subscribe(QStringLiteral("Keep Alive"), [&](const QString& s, const QByteArray& d) {
        subject = s;
        data = d;
        got.release();
    });
    b.Flush();
    a.Publish(QStringLiteral("Keep Alive"), "Test");
    a.Flush();
    ASSERT_TRUE(got.tryAcquire(1, 5000));
    EXPECT_EQ(subject, QStringLiteral("Keep Alive"));
    EXPECT_EQ(data, QByteArray("Test"));
    EXPECT_THROW(TMWNatsConnection().Publish(QStringLiteral("x"), "y"), EMWException);
}
