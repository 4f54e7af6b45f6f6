#pragma once

#include "AppServer/FailureThrottle.h"
#include "AppServer/PortalUsers.h"
#include "AppServer/ServerDatabase.h"
#include "AppServer/ServerHttp.h"
#include "AppServer/ServiceRegistry.h"
#include "AppServer/Sessions.h"
#include "AppServer/TokenStore.h"
#include "AppServer/WriteCatalogue.h"
#include "middleware/mwClientTransport.h"
#include "middleware/mwKey.h"
#include "middleware/mwMessages.h"
#include "middleware/mwNats.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;
class TReportServer;
class TServerListener;

struct TAppServerOptions
{
    QString ListenAddress = QStringLiteral("127.0.0.1");
    quint16 Port = 3010; // 0: any free port (see TAppServer::ListenPort)
    bool Listen = true;  // false: in-process connections only
    QString DatabaseUrl; // sqlite:PATH or postgresql://user@host:port/name
    QString NatsUrl;     // empty: no messaging hub
    QString KeyFile;
    QString Resources = QStringLiteral(QUORVEL_APPSERVER_DIR); // holds schema/, queries/ and reports/
    bool Init = false;
    bool HttpListen = false; // the load balancer address
    quint16 HttpPort = 0;    // 0 with HttpListen: any free port
    QString AdvertiseHost; // the host handed out (default: ListenAddress; on every address, the one a request came to)
    qint64 MaxFrameSize = TMWFrameSealer::DefaultMaxFrameSize;
    int PollSeconds = 30;                      // the allocation chart's polling interval
    int IdleFrameTimeoutMs = 30000;            // a peer that stops in the middle of a frame is cut off
    int HandshakeTimeoutMs = 10000;            // a peer that has not proved the key by then is cut off
    qint64 FirstFrameLimit = 1024;             // the largest frame before the key is proved
    int MaxConnections = 0;                    // 0: what the descriptor limit allows (see ConnectionCap)
    qint64 BufferBudget = 512LL * 1024 * 1024; // all connections' unread frames together
    qint64 SessionIdleTimeoutMs = 8LL * 3600 * 1000;
    int StatementTimeoutMs = 30000;                    // each client statement's time limit (0: none)
    int PasswordIterations = TPortalUsers::Iterations; // the work factor of the password hashes it stores
    bool SyncCommits = true;                           // SQLite: each commit waits for the disk (see TServerDatabase)
    THttpLimits Http;
    // The mailer service's SMTP relay; without one, messages go to MailOutbox (by default
    // "outbox" beside a SQLite database).
    QString SmtpUrl;
    QString SmtpUser;
    QString SmtpPasswordFile;
    QString MailOutbox;
    // The ini file of the online services' API keys ([OnlineServices] POAK, PMAK) that --init
    // stores where the database has none; empty: none are stored.
    QString OnlineKeysFile;

    // --listen ADDRESS --port N --database URL --nats URL --key-file PATH --resources DIR
    // --http-port N --advertise-host HOST --max-frame BYTES --max-connections N --smtp-url URL
    // --smtp-user USER --smtp-password-file PATH --mail-outbox DIR --statement-timeout SECONDS
    // --online-keys-file PATH --init.
    // Raises Exception for an unknown or incomplete option.
    static TAppServerOptions Parse(const QStringList& arguments);
    static QString Usage();
};

// The application server: the query service, the resolver and every named service of its
// registry over one database, for sealed sessions over TCP and in process.
class TAppServer : public QObject, public TMWInProcessEndpoint
{
    Q_OBJECT
public:
    TAppServer(const TAppServerOptions& options, const TMWKey& key, QObject* parent = nullptr);
    ~TAppServer() override;

    // Creates the schema; when there is no user yet, creates the first one ("admin") with
    // a generated password and returns that password (empty otherwise).
    QString Init();
    // The demonstration company's users of the portal's user service: "admin" (administrator,
    // head office) and "branch" (branch staff), each with its profile and client copy. Returns
    // the user names and the passwords generated for users that did not exist yet.
    QList<QPair<QString, QString>> SeedDemoUsers();
    // The demonstration company's vehicles at work: bookings on hire, due and overdue around
    // now, with their charge lines (what the dashboard and the diaries show at once), and the
    // pictures of the makes and models.
    void SeedDemoFleet();
    // The planning demonstration (SeedDemoDiary), in one transaction.
    void SeedDemoDiary();
    // Reads the schema's column kinds, loads the query catalogue, connects the messaging hub
    // and starts listening. Raises Exception when a part cannot start.
    void Start();
    void Stop();

    quint16 ListenPort() const { return m_listenPort; }
    quint16 HttpPort() const { return m_httpPort; }
    const TAppServerOptions& Options() const { return m_options; }

    TServerDatabase& Database() { return *m_database; }
    TServiceRegistry& Services() { return m_services; }
    TProcedureRegistry& Procedures() { return m_procedures; }
    TDataPackageRegistry& DataPackages() { return m_packages; }
    TSessionManager& Sessions() { return m_sessions; }
    // The tables clients may change and the items that guard them (schema/writes.catalogue).
    const TWriteCatalogue& WriteCatalogue() const { return m_writes; }
    // The layouts of the reports folder (Resources/reports) and the report dialogs open.
    TReportServer& ReportServer() { return *m_reportServer; }
    const TReportServer& ReportServer() const { return *m_reportServer; }
    // Failed password log-ons, by peer and by user.
    TFailureThrottle& LogOnThrottle() { return m_logOnThrottle; }
    // The tokens of log-ons: the portal's bearer tokens and the wire log-on's tokens, which bind
    // a new session to its user after a lost connection (kept in the database).
    TTokenStore& Tokens() { return m_tokens; }
    // The number of TCP connections served at once: MaxConnections, or what the descriptor
    // limit leaves room for (each connection may hold a socket, a thread and a database
    // connection).
    int ConnectionCap() const;
    // The messaging hub; nullptr when none is configured or it could not be reached.
    TMWNatsConnection* Messaging() { return m_nats && m_nats->IsConnected() ? m_nats.get() : nullptr; }
    QString NatsUrl() const { return m_options.NatsUrl; }

    // TMWInProcessEndpoint: a connection without a socket, speaking the same frames.
    std::unique_ptr<TMWChannel> OpenChannel(const TMWKey& key, qint64 maxFrameSize) override;

    // Who sends a request: the connection, its peer address, and the session the connection
    // carries (set by its first log-on or call).
    struct TOrigin
    {
        quint64 Connection = 0;
        QString Peer;
        QString Session;
    };
    // One request of a connection, answered. Every error reply carries a message.
    TMWReply Dispatch(const TMWRequest& request, QSqlDatabase& db, TOrigin& origin);
    static quint64 NewConnectionId();
    const TMWKey& Key() const { return m_key; }

    static QString ServerVersionText();

    // Work that follows each commit of a service call's transaction (TServerTransaction), on
    // the call's connection after the commit: the allocation chart's pushes. Added while the
    // server is made; what a listener raises is logged and goes no further (the commit stands).
    using TCommitListener = std::function<void(TServiceContext& ACtx)>;
    void AddCommitListener(TCommitListener AListener) { m_commitListeners.append(std::move(AListener)); }
    void Committed(TServiceContext& ACtx);
    // This server among the servers of its database: host, port and process.
    QString ServerID() const { return m_serverID; }

private:
    void RegisterCoreServices();
    void LoadCatalogue(QSqlDatabase& db);
    // Stores the keys of OnlineKeysFile that the database does not hold yet.
    void StoreOnlineServiceKeys(QSqlDatabase& ADb);
    void StartHttp();

    TAppServerOptions m_options;
    TMWKey m_key;
    std::unique_ptr<TServerDatabase> m_database;
    TServiceRegistry m_services;
    TProcedureRegistry m_procedures{"Procedure"};
    TDataPackageRegistry m_packages{"Data package"};
    TSessionManager m_sessions;
    TWriteCatalogue m_writes;
    std::unique_ptr<TReportServer> m_reportServer;
    TFailureThrottle m_logOnThrottle;
    TTokenStore m_tokens{*m_database};
    std::unique_ptr<TMWNatsConnection> m_nats;
    QThread* m_listenThread = nullptr;
    TServerListener* m_listener = nullptr;
    quint16 m_listenPort = 0;
    QThread* m_httpThread = nullptr;
    TServerHttp* m_http = nullptr;
    quint16 m_httpPort = 0;
    bool m_started = false;
    QList<TCommitListener> m_commitListeners;
    QString m_serverID;
};

// Opens a connection of the server's database for the calling thread's handler; named once.
QString NewConnectionName();
