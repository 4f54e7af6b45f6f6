/*
 * Drives a running server over loopback TCP, and in places in process, to check how frames,
 * sessions and restarts behave. Bare QTcpSockets send bytes that are not proper traffic. TRawPeer
 * serves where a test must read a reply's status, split a sealed frame or replay one, and
 * TTestClient runs the full client stack, where a refusal arrives as an EMWException. The tests
 * share the fixture's m_server and m_key; some stop the server and put another in its place, which
 * must be started before ListenPort or NewClient is used again.
 */
#include "RawPeer.h"
#include "AppServer/ServerConnection.h"
#include "ServerFixture.h"

#include "middleware/mwClientQuery.h"

#include "middleware/mwExceptions.h"
#include "middleware/mwFrame.h"
#include "middleware/mwMessages.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>

namespace {

// The probe of these tests: a valid result shows that the connection and its session work. It
// needs an open session but no user logged on, so it also answers right after Pool.Activate().
QVariant version(TTestClient& c)
{
    return c.Client.Request(QStringLiteral("RetrieveServerVersion"), QString(), QString());
}

// The length prefix of a frame, high byte first: header(200) gives 00 00 00 C8. The buffer may
// start uninitialized because the quint32 fills its four bytes.
QByteArray header(quint32 length)
{
    QByteArray h(4, Qt::Uninitialized);
    qToBigEndian(length, h.data());
    return h;
}

// Sends raw bytes and waits for the server to close the connection.
bool serverCloses(quint16 port, const QByteArray& bytes, int waitMs = 5000)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!s.waitForConnected(3000))
        return false;
    s.write(bytes);
    s.waitForBytesWritten(3000);
    // No event loop runs here, so the blocking waits below are what lets the socket notice the
    // close. One deadline spans the whole loop, however often data arrives.
    QDeadlineTimer deadline(waitMs);
    while (s.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        // The deadline can pass between the loop's test and this call, so the wait is kept to at
        // least 1 ms.
        s.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        // What the server sends is dropped; only the connection's state counts.
        s.readAll();
    }
    return s.state() != QAbstractSocket::ConnectedState;
}

} // namespace

// The wire is the same on both backends: these cases run on SQLite only.
class WireTest : public ServerTest
{};

TEST_P(WireTest, BadFramesCloseThatConnectionAndTheServerGoesOn)
{
    const quint16 port = m_server->ListenPort();
    // Each sealed case gets a sealer of its own, so its frame is the first that sealer made, just
    // as it is the first on its connection.
    TMWFrameSealer wrong(TMWKey::Generate(), TMWFrameSealer::ClientToServer);
    TMWRequest logOn;
    logOn.kind = TMWRequest::LogOn;
    const QByteArray wronglySealed = wrong.Seal(logOn.Encode());
    // The length is honest, 200 bytes announced and 200 sent, so it is the content that has to be
    // refused.
    QByteArray garbage = header(200) + QByteArray(200, 'x');
    TMWFrameSealer good(m_key, TMWFrameSealer::ClientToServer);
    const QByteArray sealed = good.Seal(logOn.Encode());
    QByteArray tampered = sealed;
    // Flipping one bit keeps the size, so the length prefix still matches and only opening the
    // seal can reveal the change.
    tampered[tampered.size() - 20] = char(tampered[tampered.size() - 20] ^ 1);
    TMWFrameSealer plainSealer(m_key, TMWFrameSealer::ClientToServer);
    // Sealed with the server's own key, so the frame opens and the refusal has to come from
    // decoding the request.
    const QByteArray notARequest = plainSealer.Seal(QByteArray("\x05", 1));

    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    // The oversized case announces 2,147,483,632 bytes where NewServer allows frames of 4,194,304.
    // For the stalled half frame, the fixture's IdleFrameTimeoutMs of 500 lies well within the
    // 5000 ms that serverCloses waits.
    const Case cases[] = {
        {"wrongly keyed", wronglySealed},
        {"malformed", garbage},
        {"tampered", tampered},
        {"oversized", header(0x7FFFFFF0)},
        {"too short to be a frame", header(3) + QByteArray("abc")},
        {"truncated and stalled", sealed.left(sealed.size() / 2)},
        {"sealed but not a request", notARequest},
    };
    // Logged on before the first bad frame and kept through the loop, so each probe also shows
    // that an established session outlives its neighbour's failure.
    auto healthy = NewClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(serverCloses(port, c.bytes));
        EXPECT_TRUE(version(*healthy).isValid());
    }
}

TEST_P(WireTest, AStalledPeerDoesNotHoldUpOthers)
{
    QTcpSocket stalled;
    stalled.connectToHost(QStringLiteral("127.0.0.1"), m_server->ListenPort());
    ASSERT_TRUE(stalled.waitForConnected(3000));
    // Announces 1000 bytes and sends 10. The socket stays open to the end of the test, so the
    // server has an unfinished frame on hand while the next client logs on.
    stalled.write(header(1000) + QByteArray(10, 'x'));
    stalled.waitForBytesWritten(1000);
    auto c = NewClient();
    EXPECT_TRUE(version(*c).isValid());
}

TEST_P(WireTest, AClientWithAnotherKeyIsRefused)
{
    TTestClient c(TMWKey::Generate(), m_server->ListenPort());
    try {
        c.Pool.Activate();
        FAIL() << "a wrongly keyed client got a session";
    } catch (const EMWException& e) {
        // Over TCP the client is not told that its key is wrong; it sees the connection go away.
        EXPECT_EQ(e.ErrorCode(), MWErrConnectionLost);
    }
    // In process the same.
    TTestClient inProcess(TMWKey::Generate(), 0, m_server.get());
    EXPECT_THROW(inProcess.Pool.Activate(), EMWException);
    // The counterpart with the right key: it shows that the in-process path works and that the key
    // alone made the difference above.
    TTestClient right(m_key, 0, m_server.get());
    right.Pool.Activate();
    EXPECT_TRUE(version(right).isValid());
}

TEST_P(WireTest, CallsBeforeTheSessionLogOnAreRefused)
{
    // The pool is not activated, so there is no session when the call is made.
    auto c = NewClient(false);
    try {
        version(*c);
        FAIL();
    } catch (const EMWException& e) {
        EXPECT_EQ(e.ErrorCode(), MWErrNoConnection);
    }
    // A frame with an unknown session is answered as a lost session.
    TRawPeer peer(m_key, m_server->ListenPort());
    peer.Handshake();
    TMWRequest call;
    // The handshake used the right key, so the frame itself is good and only the session name can
    // be refused. The raw peer shows the reply's status, where the pooled client would raise an
    // exception.
    call.session = QStringLiteral("forged");
    call.service = QStringLiteral("RetrieveServerVersion");
    EXPECT_EQ(peer.Call(call).status, TMWReply::SessionRefused);
}

TEST_P(WireTest, ARecordedStreamReplayedOnAnotherConnectionChangesNothing)
{
    auto c = NewClient();
    // The row starts at 0, so its final quantity counts how often the recorded UPDATE ran.
    c->Client.Request(
        QStringLiteral("KBMMW_QUERY"), QStringLiteral("kbmMW_1.0"), QStringLiteral("EXECUTE"),
        {QStringLiteral("insert into demo_items (item_pkey, quantity) values ('r1', 0)"), QVariant(), QVariant()});

    // The recorded connection: log-on, user log-on, an UPDATE and a key batch.
    TRawPeer recorded(m_key, m_server->ListenPort());
    recorded.Handshake();
    TMWRequest logOn;
    logOn.kind = TMWRequest::LogOn;
    const TMWReply session = recorded.Call(logOn);
    ASSERT_EQ(session.status, TMWReply::Ok);
    // Sends a request in the recorded session. The exchange goes through the one peer, whose Sent
    // bytes are the recording used below.
    auto call = [&](const QString& service, const QString& version, const QString& function, const QVariantList& args) {
        TMWRequest r;
        r.session = session.value.toString();
        r.service = service;
        r.version = version;
        r.function = function;
        r.args = args;
        return recorded.Call(r);
    };
    ASSERT_EQ(
        call(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"), {TestUserName, TestUserPassword})
            .status,
        TMWReply::Ok);
    // An increment and not a fixed value: setting the same value twice would leave no trace of a
    // replay.
    ASSERT_EQ(call(QStringLiteral("KBMMW_QUERY"), QStringLiteral("kbmMW_1.0"), QStringLiteral("EXECUTE"),
                   {QStringLiteral("update demo_items set quantity = quantity + 1 where item_pkey = 'r1'"), QVariant(),
                    QVariant()})
                  .status,
              TMWReply::Ok);
    // Kept as the reference for the last check, which draws the next batch of the same size.
    const TMWReply batch =
        call(QStringLiteral("GlobalFuncsService"), QString(), QStringLiteral("getNextPkBatch"), {100});
    ASSERT_EQ(batch.status, TMWReply::Ok);

    // Replayed whole, and frame by frame from the start, on new connections.
    for (int round = 0; round < 2; ++round) {
        TRawPeer replay(m_key, m_server->ListenPort());
        if (round == 0) {
            replay.Socket.write(recorded.Sent);
        } else {
            // The first frame is its 4 prefix bytes plus the length they announce: a prefix of 200
            // would make it 204 bytes long.
            const QByteArray first = recorded.Sent.left(4 + TMWFrameSealer::AnnouncedLength(recorded.Sent));
            replay.Send(first); // a handshake anyone may repeat; the next frame is the old key's
            replay.Socket.write(recorded.Sent.mid(first.size()));
        }
        EXPECT_TRUE(replay.ClosedByServer());
    }
    TMWClientQuery q;
    q.SetClient(&c->Client);
    q.SetSQL(QStringLiteral("select quantity from demo_items where item_pkey = 'r1'"));
    q.Open();
    // 1 is the recorded run alone; a replay that got through would have made it 2 or more.
    EXPECT_EQ(q.FieldByName(QStringLiteral("quantity"))->AsInteger(), 1);
    // With batches of 100, a first batch at 1000 puts the next at 1100. Had a replay drawn one in
    // between, this call would return 1200.
    const qlonglong next =
        c->Client.Request(QStringLiteral("GlobalFuncsService"), QString(), QStringLiteral("getNextPkBatch"), {100})
            .toLongLong();
    EXPECT_EQ(next, batch.value.toLongLong() + 100) << "no batch was drawn by the replay";
}

TEST_P(WireTest, AServerRestartMidSessionIsSeenAsALostConnection)
{
    // Kept so that the second server listens where the client's transport still points.
    const quint16 port = m_server->ListenPort();
    auto c = NewClient();
    ASSERT_TRUE(version(*c).isValid());
    // Set up before Stop, because the signal may arrive while Stop is still running. For the same
    // reason the count is looked at first: wait() only reports a signal that comes later.
    QSignalSpy lost(&c->Pool, &TMWClientConnectionPool::ConnectionLost);
    m_server->Stop();
    // The idle connection notices the server going away.
    EXPECT_TRUE(lost.count() > 0 || lost.wait(5000));
    try {
        version(*c);
        FAIL();
    } catch (const EMWException& e) {
        EXPECT_EQ(e.ErrorCode(), MWErrConnectionLost);
    }

    // The database is the same, so the test user is still there, but the sessions of the stopped
    // server are gone.
    m_server = NewServer(port);
    m_server->Start();
    // The restarted server does not know the session: still a lost connection.
    try {
        version(*c);
        FAIL();
    } catch (const EMWException& e) {
        EXPECT_EQ(e.ErrorCode(), MWErrConnectionLost);
    }
    // What the connection module does on ConnectionLost.
    c->Pool.Deactivate();
    // This opens a new session without logging the user on again, which is enough for the version
    // call.
    c->Pool.Activate();
    EXPECT_TRUE(version(*c).isValid());
}

// The overlap depends on timing, so it is tried 15 times with 6 peers each. Every round reads
// ListenPort afresh, since NewServer() without a port takes a free one.
TEST_P(WireTest, StoppingWhilePeersHangUpEndsCleanly)
{
    // Peers that hang up end their connections while the server is ending them too.
    for (int round = 0; round < 15; ++round) {
        std::vector<std::unique_ptr<QTcpSocket>> peers;
        for (int i = 0; i < 6; ++i) {
            auto s = std::make_unique<QTcpSocket>();
            s->connectToHost(QStringLiteral("127.0.0.1"), m_server->ListenPort());
            ASSERT_TRUE(s->waitForConnected(3000));
            peers.push_back(std::move(s));
        }
        // abort() drops the connection at once without a closing exchange, so the server learns of
        // the six hang-ups about when Stop begins.
        for (auto& s : peers)
            s->abort();
        m_server->Stop();
        m_server = NewServer();
        m_server->Start();
    }
    auto c = NewClient();
    EXPECT_TRUE(version(*c).isValid());
}

TEST_P(WireTest, ValuesOfEveryKindTravelUnchanged)
{
    // The service returns its arguments as they came, so each value is encoded and decoded once in
    // each direction.
    m_server->Services().Register(
        QStringLiteral("ECHO"), QString(), [](TServiceContext&, const QVariantList& args) { return QVariant(args); },
        TServiceRight::AnyUser());
    // The values sit where a type could be lost: an invalid variant beside a null pointer,
    // 4000000000 beyond a signed 32-bit integer, 2^40 beyond 32 bits, and lists within lists. The
    // byte array gives its size because its first byte is zero, which would otherwise end it.
    const QVariantList args{QVariant(),
                            QVariant::fromValue(nullptr),
                            QVariant::fromValue(qint8(-5)),
                            QVariant::fromValue(quint8(250)),
                            QVariant::fromValue(qint16(-300)),
                            QVariant::fromValue(quint16(60000)),
                            7,
                            4000000000u,
                            qlonglong(1) << 40,
                            1.5f,
                            2.25,
                            QVariant::fromValue(Currency::FromRaw(-12345)),
                            QVariant::fromValue(TDateTime(45000.5)),
                            QStringLiteral("ünïcode"),
                            true,
                            QVariantList{1, QVariantList{QByteArray("\0\1", 2)}},
                            QByteArray(100000, 'z')};
    auto c = NewClient();
    const QVariantList back = c->Client.Request(QStringLiteral("ECHO"), QString(), QString(), args).toList();
    ASSERT_EQ(back.size(), args.size());
    for (int i = 0; i < args.size(); ++i) {
        SCOPED_TRACE(i);
        // Compared separately because QVariant's equality converts between numeric types: an int 7
        // that came back as a 64-bit 7 would pass the next check alone.
        EXPECT_EQ(back[i].metaType(), args[i].metaType());
        EXPECT_EQ(back[i], args[i]);
    }
}

TEST_P(WireTest, TheLoadBalancerNamesTheServer)
{
    // A second server on the fixture's database, beside m_server. With Listen off it is reached
    // through its HTTP port only.
    TAppServerOptions o;
    o.Port = 0;
    o.Listen = false;
    o.HttpListen = true;
    o.DatabaseUrl = m_db->UrlText();
    o.PasswordIterations = TestPasswordIterations;
    o.SyncCommits = TestSyncCommits;
    o.AdvertiseHost = QStringLiteral("app1.example");
    TAppServer lb(o, m_key);
    lb.Start();
    QNetworkAccessManager nam;
    // Runs a local event loop until the reply has finished, so the calls read as if they were
    // synchronous. The body is taken before the reply is handed over for deletion.
    auto get = [&](const QString& query) {
        QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(
            QStringLiteral("http://127.0.0.1:%1/LoadBalancer/ConnectionString?%2").arg(lb.HttpPort()).arg(query))));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QString body = QString::fromUtf8(reply->readAll());
        reply->deleteLater();
        return body;
    };
    // The host is the AdvertiseHost set above, not the loopback address the request was sent to.
    EXPECT_EQ(get(QStringLiteral("port=3010")), QStringLiteral("RESULT=1;HOST=app1.example"));
    EXPECT_EQ(get(QStringLiteral("port=x")), QStringLiteral("RESULT=0"));
}

// GoogleTest applies this to the whole suite, including the tests defined below it.
INSTANTIATE_TEST_SUITE_P(SQLite, WireTest, testing::Values(TSqlBackend::SQLite), BackendName);

TEST_P(WireTest, UnreadFramesOfAllPeersStayWithinTheBufferBudget)
{
    m_server->Stop();
    TAppServerOptions o = m_server->Options();
    // 1,048,576 bytes. One call with the 614,400 bytes of noise fits, but two need at least
    // 1,228,800, so the three peers cannot all be held at once.
    o.BufferBudget = 1 << 20;
    // Raised from the fixture's 500 ms, as the frames stay unfinished on purpose through the 1000
    // ms of settling and until their turn comes.
    o.IdleFrameTimeoutMs = 20000;
    m_server = std::make_unique<TAppServer>(o, m_key);
    m_server->Start();
    QByteArray noise(600 << 10, Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    std::vector<std::unique_ptr<TRawPeer>> peers;
    std::vector<QByteArray> frames;
    for (int i = 0; i < 3; ++i) {
        auto p = std::make_unique<TRawPeer>(m_key, m_server->ListenPort());
        p->Handshake();
        TMWRequest logOn;
        logOn.kind = TMWRequest::LogOn;
        TMWRequest call;
        call.session = p->Call(logOn).value.toString();
        call.service = QStringLiteral("RetrieveServerVersion");
        call.args = {noise};
        // Sealed after the handshake and log-on, in the order the peer's sealer expects, and kept
        // because the last byte is sent separately later.
        frames.push_back(p->Sealer.Seal(call.Encode()));
        // All but the last bytes: the server holds what it reads of each.
        p->Socket.write(frames.back().chopped(1));
        peers.push_back(std::move(p));
    }
    QDeadlineTimer settle(1000);
    qint64 peak = 0;
    // Without an event loop the sockets write only while waited on, so each gets 10 ms in turn.
    // The peak is sampled between turns.
    while (!settle.hasExpired()) {
        for (auto& p : peers)
            p->Socket.waitForBytesWritten(10);
        peak = qMax(peak, TServerConnection::BufferedBytes());
    }
    EXPECT_LE(peak, o.BufferBudget);
    // Each peer is served in turn as the others' frames leave the budget.
    for (size_t i = 0; i < peers.size(); ++i) {
        SCOPED_TRACE(i);
        // The missing byte completes the frame. Answering it frees its share of the budget, which
        // lets the next peer's bytes be read.
        const QByteArray reply = peers[i]->Send(frames[i].right(1));
        ASSERT_FALSE(reply.isEmpty());
        EXPECT_EQ(TMWReply::Decode(peers[i]->Sealer.Open(reply)).status, TMWReply::Ok);
    }
    EXPECT_LE(TServerConnection::BufferedBytes(), o.BufferBudget);
}

TEST_P(WireTest, AConnectionCarriesOneSessionAndEveryErrorSaysWhy)
{
    // Raises an exception with an empty text, so a message that reaches the client must have been
    // supplied on the way.
    m_server->Services().Register(
        QStringLiteral("SILENT_FAILURE"), QString(),
        [](TServiceContext&, const QVariantList&) -> QVariant { throw Exception(QString()); },
        TServiceRight::AnyUser());
    auto c = NewClient();
    try {
        c->Client.Request(QStringLiteral("SILENT_FAILURE"), QString(), QString());
        FAIL();
    } catch (const EMWServerError& e) {
        EXPECT_FALSE(e.Message().trimmed().isEmpty());
    }

    TRawPeer a(m_key, m_server->ListenPort());
    TRawPeer b(m_key, m_server->ListenPort());
    a.Handshake();
    b.Handshake();
    TMWRequest logOn;
    logOn.kind = TMWRequest::LogOn;
    const QString sessionA = a.Call(logOn).value.toString();
    const QString sessionB = b.Call(logOn).value.toString();
    // The refusal must leave the first session and its connection intact; the last call of this
    // test relies on both.
    EXPECT_EQ(a.Call(logOn).status, TMWReply::ServerError) << "a second session on one connection";
    TMWRequest call;
    call.service = QStringLiteral("RetrieveServerVersion");
    // A live session, but opened on the other connection: the refusal shows that a session is tied
    // to its connection, not merely that its name is known.
    call.session = sessionB;
    const TMWReply foreign = a.Call(call);
    EXPECT_EQ(foreign.status, TMWReply::SessionRefused);
    EXPECT_FALSE(foreign.value.toString().isEmpty());
    call.session = sessionA;
    EXPECT_EQ(a.Call(call).status, TMWReply::Ok);
}
