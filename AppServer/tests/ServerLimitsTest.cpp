/*
 * Puts the server under hostile or broken conditions and checks that it stays within its limits
 * and still serves a good client. What is measured per process, such as descriptors, peak memory
 * and file modes, runs against a separate server process; tests that need special options or a
 * database restart build a TAppServer in this process. Both helper classes start their process in
 * the constructor and stop it in the destructor, and a failed start shows as a port of 0 or as
 * Ok() being false, which a test must check first. Most tests then follow one path: start, load
 * the server, and ask it something ordinary.
 */
#include "RawPeer.h"
#include "ServerFixture.h"

#include "AppServer/FailureThrottle.h"
#include "middleware/mwExceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <zlib.h>

#include <cctype>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A quorvel-server process of its own on a fresh SQLite file, with a descriptor limit.
class TServerProcess
{
public:
    // Runs the binary twice: once with --init, to its end, and then as the server on the same
    // database and key file. It returns once the server has announced its ports, has ended, or has
    // been silent for 20 seconds; in the last two cases the ports stay 0.
    explicit TServerProcess(rlim_t descriptors)
    {
        const QString binary = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel-server");
        const QString db = QStringLiteral("sqlite:") + m_dir.filePath(QStringLiteral("data/quorvel.db"));
        const QString keyFile = m_dir.filePath(QStringLiteral("installation.key"));
        QProcess init;
        init.start(binary,
                   {QStringLiteral("--database"), db, QStringLiteral("--key-file"), keyFile, QStringLiteral("--init")});
        init.waitForFinished(60000);
        // The key file is expected from the --init run, so it can be read only after that has
        // finished.
        Key = TMWKey::LoadFromFile(keyFile);
        m_process.setProgram(binary);
        // Port 0 lets the system choose free ports, so the real numbers have to be read from the
        // server's output.
        m_process.setArguments({QStringLiteral("--database"), db, QStringLiteral("--key-file"), keyFile,
                                QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--http-port"),
                                QStringLiteral("0")});
        // The modifier runs in the child between fork and exec, so the limit binds the server and
        // leaves this process alone. Setting the hard limit too keeps an unprivileged server from
        // raising it again.
        m_process.setChildProcessModifier([descriptors] {
            rlimit limit{descriptors, descriptors};
            setrlimit(RLIMIT_NOFILE, &limit);
        });
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        // "quorvel-server listening on 127.0.0.1:PORT (database …, load balancer http://127.0.0.1:PORT/"
        // Other lines (the demonstration site's PIN) may come first.
        QByteArray line;
        // Waits for the line's end as well as its marker, since a pipe may deliver the line in
        // pieces and a port cut short would still read as a number.
        auto complete = [&line] {
            const qsizetype at = line.indexOf("listening on");
            return at >= 0 && line.indexOf('\n', at) > at;
        };
        // The 20 seconds hold for each wait, not for the whole start.
        while (!complete() && m_process.waitForReadyRead(20000))
            line += m_process.readAllStandardOutput();
        auto portAfter = [&line](const QByteArray& prefix) {
            const qsizetype at = line.indexOf(prefix);
            if (at < 0)
                return quint16(0);
            qsizetype end = at + prefix.size();
            while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])))
                ++end;
            return quint16(line.mid(at + prefix.size(), end - at - prefix.size()).toUInt());
        };
        Port = portAfter("listening on 127.0.0.1:");
        HttpPort = portAfter("http://127.0.0.1:");
    }
    ~TServerProcess()
    {
        // Asks first and kills after 10 seconds. The last wait matters because the members go
        // next, and the temporary folder should not be removed under a running server.
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    // The peak resident memory of the server, in kB.
    qint64 PeakResidentKb() const
    {
        // VmHWM is the highest resident size so far and does not fall again, so it can be read
        // after the load has passed. "VmHWM:    12345 kB" gives 12345; -1 means it could not be
        // read.
        QFile f(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }
    bool Running() const { return m_process.state() == QProcess::Running; }
    QString DataDir() const { return m_dir.filePath(QStringLiteral("data")); }

    TMWKey Key;
    quint16 Port = 0;
    quint16 HttpPort = 0;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// An HTTP request on a socket of its own; the reply's status line, or empty.
QByteArray httpStatus(quint16 port, const QByteArray& request, int waitMs = 5000)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!s.waitForConnected(3000))
        return QByteArray();
    // The write only queues the bytes; waiting for the reply below also sends them, which matters
    // for requests of several megabytes.
    s.write(request);
    QByteArray reply;
    QDeadlineTimer deadline(waitMs);
    // The deadline covers the whole exchange, each wait getting what is left of it. A wait that
    // brings nothing ends the loop only when the connection is gone as well.
    while (!reply.contains("\r\n") && !deadline.hasExpired()) {
        if (!s.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))
            && s.state() != QAbstractSocket::ConnectedState)
            break;
        reply += s.readAll();
    }
    // Without a line end indexOf gives -1, and QByteArray::left makes that an empty result, even
    // if part of a line had come.
    return reply.left(reply.indexOf("\r\n"));
}

// Lifts the soft limit to the hard one, which needs no privilege. It stays raised for the rest of
// this process.
void raiseOwnDescriptorLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

} // namespace

TEST(ServerLimits, ThousandsOfSilentPeersLeaveRoomForAGoodClient)
{
    raiseOwnDescriptorLimit();
    rlimit own{};
    getrlimit(RLIMIT_NOFILE, &own);
    // Two ports with 1,100 peers each make 2,200 sockets; the rest is room for the process's other
    // descriptors.
    if (own.rlim_cur < 2400)
        GTEST_SKIP() << "this process may not hold 2,400 sockets";
    // With 1,024 descriptors the server cannot hold all 2,200 peers at once, so it has to turn
    // some away or drop them.
    TServerProcess server(1024);
    ASSERT_NE(server.Port, 0);
    ASSERT_NE(server.HttpPort, 0);
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (quint16 port : {server.Port, server.HttpPort}) {
        for (int i = 0; i < 1100; ++i) {
            auto s = std::make_unique<QTcpSocket>();
            s->connectToHost(QStringLiteral("127.0.0.1"), port);
            silent.push_back(std::move(s));
        }
    }
    // The result is ignored, since a peer that the server does not take is no failure here. The
    // vector keeps the sockets open until the test ends.
    for (auto& s : silent)
        s->waitForConnected(50);
    ASSERT_TRUE(server.Running()) << "the server ran out of descriptors";

    // The good client is served within a second, over both ports.
    TTestClient c(server.Key, server.Port);
    c.Transport.SetConnectTimeout(1000);
    c.Transport.SetRequestTimeout(1000);
    c.Pool.Activate(QStringLiteral("good"));
    EXPECT_TRUE(c.Client.Request(QStringLiteral("RetrieveServerVersion"), QString(), QString()).isValid());
    EXPECT_EQ(
        httpStatus(server.HttpPort, "GET /LoadBalancer/ConnectionString?port=1 HTTP/1.1\r\nHost: x\r\n\r\n", 1000),
        QByteArray("HTTP/1.1 200 OK"));
    EXPECT_TRUE(server.Running());
}

TEST(ServerLimits, ABombAndHugeRequestsKeepTheServersMemoryBounded)
{
    TServerProcess server(4096);
    ASSERT_NE(server.Port, 0);
    const qint64 before = server.PeakResidentKb();
    ASSERT_GT(before, 0);

    // Frames of a key holder announcing 64 MB unpacked from about 64 KB: refused before unpacking.
    QByteArray zeros(64 << 20, '\0');
    // compressBound gives the largest size the packed data can reach. compress2 takes len as the
    // room available and sets it to the size used, hence the resize afterwards.
    uLongf len = compressBound(uLong(zeros.size()));
    QByteArray packed(qsizetype(len), Qt::Uninitialized);
    ASSERT_EQ(::compress2(reinterpret_cast<Bytef*>(packed.data()), &len,
                          reinterpret_cast<const Bytef*>(zeros.constData()), uLong(zeros.size()), 9),
              Z_OK);
    packed.resize(qsizetype(len));
    zeros = QByteArray();
    for (int i = 0; i < 4; ++i) {
        TRawPeer peer(server.Key, server.Port);
        peer.Handshake();
        // The frame below is sealed under this key, so without a finished handshake the test would
        // prove nothing about its size.
        ASSERT_FALSE(peer.ConnectionKey.isEmpty());
        // The announced size is the true one, so the server has to refuse the frame for being too
        // large and not for a mismatch.
        peer.Socket.write(SealByHand(peer.ConnectionKey, 2, quint32(64 << 20), true, packed));
        EXPECT_TRUE(peer.ClosedByServer(10000));
    }
    // Before the key: a first frame announcing 64 MB, and megabytes after it.
    for (int i = 0; i < 4; ++i) {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), server.Port);
        ASSERT_TRUE(s.waitForConnected(3000));
        QByteArray header(4, Qt::Uninitialized);
        // 64 << 20 is 0x04000000, sent as the bytes 04 00 00 00.
        qToBigEndian<quint32>(64u << 20, header.data());
        s.write(header + QByteArray(16 << 20, 'x'));
        s.waitForBytesWritten(3000);
        QDeadlineTimer deadline(5000);
        // No event loop runs here, so the socket notices the server's close only inside
        // waitForReadyRead.
        while (s.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
            s.waitForReadyRead(100);
        EXPECT_NE(s.state(), QAbstractSocket::ConnectedState);
    }
    // HTTP: an announced 2 GB body, and a request with endless headers.
    EXPECT_EQ(
        httpStatus(server.HttpPort, "POST /LoadBalancer/ConnectionString HTTP/1.1\r\nContent-Length: 2000000000\r\n\r\n"
                                        + QByteArray(4 << 20, 'x')),
        QByteArray("HTTP/1.1 413 Content Too Large"));
    // The blank line that ends the headers never comes, so the server must answer from the amount
    // received.
    EXPECT_EQ(httpStatus(server.HttpPort, "GET / HTTP/1.1\r\n" + QByteArray(4 << 20, 'h')),
              QByteArray("HTTP/1.1 431 Request Header Fields Too Large"));
    EXPECT_EQ(httpStatus(server.HttpPort, "GET /" + QByteArray(100000, 'u') + " HTTP/1.1\r\n\r\n"),
              QByteArray("HTTP/1.1 414 URI Too Long"));
    // Unpacking a single one of the frames would add 65,536 kB to the peak, which is the whole
    // allowance checked next.
    EXPECT_TRUE(server.Running());
    // The ceiling: 64 MB above what the server held at start.
    EXPECT_LT(server.PeakResidentKb() - before, 64 * 1024);

    TTestClient c(server.Key, server.Port);
    c.Pool.Activate();
    EXPECT_TRUE(c.Client.Request(QStringLiteral("RetrieveServerVersion"), QString(), QString()).isValid());
}

TEST(ServerLimits, TheDatabaseAndItsFolderArePrivate)
{
    TServerProcess server(4096);
    ASSERT_NE(server.Port, 0);
    struct stat st
    {};
    ASSERT_EQ(::stat(QFile::encodeName(server.DataDir()).constData(), &st), 0);
    // The mask leaves out the file type, so the folder must be exactly 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const QStringList files = QDir(server.DataDir()).entryList(QDir::Files);
    EXPECT_FALSE(files.isEmpty());
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        ASSERT_EQ(::stat(QFile::encodeName(QDir(server.DataDir()).filePath(f)).constData(), &st), 0);
        // Only the bits of group and others count: 0600 passes, while 0640 leaves 0040 and fails.
        // The server still runs, so files the database keeps beside its own are checked too.
        EXPECT_EQ(st.st_mode & 0077, 0u);
    }
}

namespace {

// A PostgreSQL cluster of this test alone, so that restarting it disturbs no other test.
class TOwnCluster
{
public:
    // Leaves m_ok false when PostgreSQL 15 is not installed or a step fails, so the test can skip.
    TOwnCluster()
    {
        const QString bin = QStringLiteral("/usr/lib/postgresql/15/bin/");
        if (!QFileInfo::exists(bin + QStringLiteral("initdb")))
            return;
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        m_data = m_dir.filePath(QStringLiteral("pgdata"));
        QDir().mkpath(m_data);
        // initdb refuses to run as root. Under root the data folder is therefore given to the
        // postgres user, which Run then switches to; the mode 0755 set above lets that user pass
        // through the temporary folder.
        if (::geteuid() == 0)
            Run(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), m_data}, false);
        // Borrows a free port from the system and releases it for the cluster. It is kept in
        // m_port so that the address stays the same over a restart.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        m_ok = Run(bin + QStringLiteral("initdb"),
                   {QStringLiteral("-D"), m_data, QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-U"),
                    QStringLiteral("postgres"), QStringLiteral("--no-sync")})
               && Ctl(QStringLiteral("start"));
    }
    ~TOwnCluster()
    {
        // The data is thrown away, so the quickest stop will do, but it must come before the
        // folder is removed.
        if (m_ok)
            Run(QStringLiteral("/usr/lib/postgresql/15/bin/pg_ctl"),
                {QStringLiteral("-D"), m_data, QStringLiteral("-m"), QStringLiteral("immediate"),
                 QStringLiteral("stop")});
    }

    bool Ok() const { return m_ok; }
    QString Url(const QString& db) const
    {
        return QStringLiteral("postgresql://postgres@127.0.0.1:%1/%2").arg(m_port).arg(db);
    }
    bool Restart() { return Ctl(QStringLiteral("restart")); }

private:
    bool Ctl(const QString& what)
    {
        // With -w the call returns only when the cluster is ready again, and the fast mode cuts
        // off open sessions, which is what the restart test needs. -k puts the Unix socket into
        // the data folder, where the cluster's user may write.
        return Run(
            QStringLiteral("/usr/lib/postgresql/15/bin/pg_ctl"),
            {QStringLiteral("-D"), m_data, QStringLiteral("-l"), m_data + QStringLiteral("/server.log"),
             QStringLiteral("-w"), QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-o"),
             QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -k %2 -c fsync=off").arg(m_port).arg(m_data), what});
    }
    bool Run(const QString& program, const QStringList& args, bool asPostgres = true)
    {
        QProcess p;
        if (asPostgres && ::geteuid() == 0)
            p.start(
                QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + args);
        else
            p.start(program, args);
        // A program that did not start, ran over a minute, crashed or returned an error counts as
        // failed alike.
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    QString m_data;
    quint16 m_port = 0;
    bool m_ok = false;
};

} // namespace

TEST(ServerLimits, AfterADatabaseRestartTheNextCallsSucceed)
{
    TOwnCluster cluster;
    if (!cluster.Ok())
        GTEST_SKIP() << "no PostgreSQL 15 to start a cluster with";
    const TMWKey key = TMWKey::Generate();
    TAppServerOptions o;
    o.Listen = false;
    o.DatabaseUrl = cluster.Url(QStringLiteral("postgres"));
    TAppServer server(o, key);
    server.Init();
    server.Start();
    // The server does not listen, so the client is handed the server object in place of a port.
    TTestClient c(key, 0, &server);
    c.Pool.Activate();
    LogOnTestUser(server, c.Pool);
    auto count = [&] {
        return c.Client
            .Request(QStringLiteral("KBMMW_QUERY"), QStringLiteral("kbmMW_1.0"), QStringLiteral("EXECUTE"),
                     {QStringLiteral("update demo_items set quantity = 1"), QVariant(), QVariant()})
            .toInt();
    };
    auto batch = [&] {
        return c.Client
            .Request(QStringLiteral("GlobalFuncsService"), QString(), QStringLiteral("getNextPkBatch"), {100})
            .toLongLong();
    };
    EXPECT_EQ(count(), 0);
    const qlonglong first = batch();
    ASSERT_TRUE(cluster.Restart());
    EXPECT_EQ(count(), 0);
    // The restart may neither repeat nor skip numbers: if the first batch began at 1, this one
    // begins at 101.
    EXPECT_EQ(batch(), first + 100);
    // And again, the connection having been renewed once already.
    ASSERT_TRUE(cluster.Restart());
    // No count() goes ahead this time, so the batch itself is the first call after the restart.
    EXPECT_EQ(batch(), first + 200);
    server.Stop();
}

TEST(ServerLimits, HttpPeersThatIdleDawdleOrGuessPinsAreCutOffOrSlowed)
{
    QTemporaryDir dir;
    TAppServerOptions o;
    o.Listen = false;
    o.HttpListen = true;
    o.DatabaseUrl = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("q.db"));
    o.Http.IdleTimeoutMs = 300;
    o.Http.HeaderTimeoutMs = 300;
    o.Http.ReadTimeoutMs = 300;
    TAppServer server(o, TMWKey::Generate());
    server.Init();
    server.Start();
    // True only if the server closed the connection. The 5 seconds allowed are far above the 300
    // ms limits set above.
    auto closedWithin = [&](const QByteArray& sent, QByteArray* reply) {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), server.HttpPort());
        if (!s.waitForConnected(3000))
            return false;
        s.write(sent);
        QDeadlineTimer deadline(5000);
        while (s.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            s.waitForReadyRead(100);
            *reply += s.readAll();
        }
        return s.state() != QAbstractSocket::ConnectedState;
    };
    QByteArray reply;
    // A peer that sent nothing is closed without a reply, while one that stopped inside its
    // request is told 408.
    EXPECT_TRUE(closedWithin(QByteArray(), &reply));
    EXPECT_TRUE(reply.isEmpty());
    reply.clear();
    EXPECT_TRUE(closedWithin("GET /LoadBalancer/Connection", &reply));
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 408")) << reply.constData();

    const QByteArray guess = "GET /quorvel-farm-web-client/getCompanyDetailsByPinNo/WRONGPIN HTTP/1.1\r\n\r\n";
    // With n free failures, guesses 1 to n + 1 are still answered and guess n + 2 gets 429. Each
    // guess uses a new connection, so the count must outlive a connection.
    for (int i = 0; i < TFailureThrottle::FreeFailures + 1; ++i)
        EXPECT_EQ(httpStatus(server.HttpPort(), guess), QByteArray("HTTP/1.1 200 OK"));
    EXPECT_EQ(httpStatus(server.HttpPort(), guess), QByteArray("HTTP/1.1 429 Too Many Requests"));
    server.Stop();
}

// Peers holding partial requests, from one address or from many, while good requests come from
// another: every good request is answered.
TEST(ServerLimits, HttpAnswersGoodRequestsWhilePeersHoldPartialRequests)
{
    raiseOwnDescriptorLimit();
    struct TCase
    {
        const char* Name;
        int Addresses;
        int PerAddress;
        int MaxConnections;
    };
    // 1 x 300 holders exceed a cap of 256, and 40 x 3 = 120 exceed a cap of 64.
    const TCase cases[] = {
        {"one address, more than the cap", 1, 300, 256},
        {"many addresses past the cap", 40, 3, 64},
    };
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.Name);
        QTemporaryDir dir;
        TAppServerOptions o;
        o.Listen = false;
        o.HttpListen = true;
        o.DatabaseUrl = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("q.db"));
        // Only the limits may save the good requests, not a time-out.
        o.Http.IdleTimeoutMs = 60000;
        o.Http.HeaderTimeoutMs = 60000;
        o.Http.MaxConnections = tc.MaxConnections;
        TAppServer server(o, TMWKey::Generate());
        server.Init();
        server.Start();
        std::vector<std::unique_ptr<QTcpSocket>> holders;
        for (int a = 0; a < tc.Addresses; ++a) {
            for (int i = 0; i < tc.PerAddress; ++i) {
                auto s = std::make_unique<QTcpSocket>();
                ASSERT_TRUE(s->bind(QHostAddress(QStringLiteral("127.0.1.%1").arg(a + 1))));
                s->connectToHost(QStringLiteral("127.0.0.1"), server.HttpPort());
                ASSERT_TRUE(s->waitForConnected(3000));
                // The closing blank line is left out, so the request stays unfinished.
                s->write("GET /LoadBalancer/ConnectionString HTTP/1.1\r\nHost: x\r\n");
                s->waitForBytesWritten(1000);
                holders.push_back(std::move(s));
            }
        }
        int answered = 0;
        for (int i = 0; i < 20; ++i)
            answered += httpStatus(server.HttpPort(), "GET /LoadBalancer/ConnectionString HTTP/1.1\r\n\r\n", 3000)
                                .startsWith("HTTP/1.1 200")
                            ? 1
                            : 0;
        EXPECT_EQ(answered, 20);
        holders.clear();
        server.Stop();
    }
}
