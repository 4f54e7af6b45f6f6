/*
 * Builds the application server and runs its life: options from the command line, registration of
 * the services, start-up, the demonstration data and shut-down. The constructor fills the service
 * registry and the catalogue of writes; Start then prepares the database, tries the messaging hub
 * and opens the two listeners, each on a thread of its own, and Stop takes these down in turn. A
 * client's request ends in Dispatch, which checks session, service and rights before it runs the
 * registered handler on the database connection it was given. Database work outside requests opens
 * a connection under a fresh name, uses it in an inner block and closes it after that block.
 */
#include "vcl/ScopeExit.h"
#include "AppServer/AppServer.h"
#include "AppServer/BrokerAvailabilityPage.h"
#include "AppServer/ConfigServices.h"
#include "AppServer/PaymentServices.h"
#include "AppServer/PostingServices.h"
#include "AppServer/QueryCatalogue.h"
#include "AppServer/DemoAvailability.h"
#include "AppServer/DemoFleet.h"
#include "AppServer/DemoModelPictures.h"
#include "AppServer/RivalScoringServices.h"
#include "AppServer/UserDefinedQueryServices.h"
#include "AppServer/SiteDiscovery.h"

#include "AppServer/EventingServices.h"
#include "AppServer/RetrievalServices.h"
#include "AppServer/SecretServices.h"
#include "AppServer/SecurityServices.h"
#include "AppServer/ServerRights.h"
#include "AppServer/ServerSecrets.h"
#include "AppServer/LookupServices.h"
#include "AppServer/PortalUserService.h"
#include "AppServer/StorageService.h"
#include "AppServer/PersonalInjuryClaimService.h"
#include "AppServer/StorageTokenService.h"
#include "AppServer/MailerServices.h"
#include "AppServer/QuoteEmailServices.h"
#include "AppServer/NoteEmailServices.h"
#include "AppServer/VehicleServices.h"
#include "AppServer/OrganisationServices.h"
#include "AppServer/ClientServices.h"
#include "AppServer/BookingPricingServices.h"
#include "AppServer/BookingServices.h"
#include "AppServer/BookingStatusServices.h"
#include "AppServer/BookingListServices.h"
#include "AppServer/AllocChartFlashCountServices.h"
#include "AppServer/DailyDiaryCountServices.h"
#include "AppServer/AllocationChartServices.h"
#include "AppServer/BillingRunServices.h"
#include "AppServer/DaySheetServices.h"
#include "AppServer/ManagementReportServices.h"
#include "AppServer/UtilizationReportServices.h"
#include "AppServer/KTNServices.h"
#include "AppServer/InvoiceServices.h"
#include "AppServer/BookingInvoiceServices.h"
#include "AppServer/VISHireServices.h"
#include "AppServer/RentalAgreementServices.h"
#include "AppServer/VehicleLookupServices.h"
#include "AppServer/SalesEnquiryServices.h"
#include "AppServer/ReportArchiveServices.h"
#include "AppServer/FastReportsServices.h"
#include "AppServer/ReportRetrievalServices.h"
#include "AppServer/ReportServer.h"
#include "AppServer/PortalUsers.h"
#include "AppServer/QueryService.h"
#include "AppServer/ServerConnection.h"
#include "middleware/mwHandshake.h"
#include "middleware/mwExceptions.h"
#include "vcl/IniFiles.h"

#include <QUuid>
#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QCoreApplication>
#include <QSysInfo>
#include <QUrlQuery>

#include <sys/resource.h>

// Qt keeps its database connections in a process-wide table by name, and adding a name twice
// replaces the earlier connection. The atomic counter gives each caller a different name, also
// from several threads: qv-db-1, qv-db-2 and so on.
QString NewConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("qv-db-%1").arg(++counter);
}

QString TAppServerOptions::Usage()
{
    return QStringLiteral(
        "quorvel-server [options]\n"
        "  --listen ADDRESS       address to listen on (default 127.0.0.1)\n"
        "  --port N               port of the middleware (default 3010)\n"
        "  --database URL         sqlite:PATH or postgresql://user@host:port/name\n"
        "  --nats URL             the messaging hub, nats://host:port\n"
        "  --key-file PATH        the installation key (64 hexadecimal digits, mode 0600)\n"
        "  --resources DIR        folder holding schema/, queries/ and reports/\n"
        "  --http-port N          port of the load balancer address (none by default)\n"
        "  --advertise-host HOST  host the load balancer and the site directory hand out (default the listen\n"
        "                         address; listening on 0.0.0.0, the address each request came to)\n"
        "  --max-frame BYTES      the frame-size limit\n"
        "  --max-connections N    connections served at once (default: what the descriptor limit allows)\n"
        "  --smtp-url URL         the mail relay, smtp://host:port (STARTTLS when offered) or smtps://host:port\n"
        "  --smtp-user USER       the relay's log-on user (needs TLS)\n"
        "  --smtp-password-file PATH  the file holding that user's password\n"
        "  --mail-outbox DIR      folder of the messages when there is no relay (default outbox\n"
        "                         beside a SQLite database)\n"
        "  --statement-timeout S  time limit of each client statement in seconds (default 30; 0: none)\n"
        "  --online-keys-file PATH  ini file of the online services' API keys ([OnlineServices] POAK=,\n"
        "                         PMAK=), stored by --init where the database holds none\n"
        "  --init                 create the schema and the first user, then exit\n");
}

// Reads the arguments from left to right, so an option given twice keeps its last value. An
// unknown option or a missing value throws at once; the checks between options wait until the loop
// has ended, so their order on the command line does not matter.
TAppServerOptions TAppServerOptions::Parse(const QStringList& arguments)
{
    TAppServerOptions o;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString a = arguments[i];
        // Takes the next argument and moves the loop's own index past it, so that it is not read
        // as an option afterwards. Whatever stands there is the value, even if it begins with two
        // dashes.
        auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                throw Exception(QStringLiteral("Option %1 needs a value").arg(a));
            return arguments[++i];
        };
        // Accepts a whole number from 0 to max. With max 65535, "3010" passes, while "70000", "-1"
        // and "30s" throw, so the narrowing casts at the callers lose nothing.
        auto number = [&](qint64 max) -> qint64 {
            bool ok = false;
            const qint64 n = value().toLongLong(&ok);
            if (!ok || n < 0 || n > max)
                throw Exception(QStringLiteral("Option %1 needs a number up to %2").arg(a).arg(max));
            return n;
        };
        if (a == QLatin1String("--listen"))
            o.ListenAddress = value();
        else if (a == QLatin1String("--port"))
            o.Port = quint16(number(65535));
        else if (a == QLatin1String("--database"))
            o.DatabaseUrl = value();
        else if (a == QLatin1String("--nats"))
            o.NatsUrl = value();
        else if (a == QLatin1String("--key-file"))
            o.KeyFile = value();
        else if (a == QLatin1String("--resources"))
            o.Resources = value();
        else if (a == QLatin1String("--http-port")) {
            // The flag is kept apart from the number because 0 is a valid port: "--http-port 0"
            // asks for HTTP on a port the system picks, and leaving the option out means no HTTP.
            o.HttpPort = quint16(number(65535));
            o.HttpListen = true;
        } else if (a == QLatin1String("--advertise-host"))
            o.AdvertiseHost = value();
        else if (a == QLatin1String("--max-frame"))
            o.MaxFrameSize = number(qint64(1) << 31);
        else if (a == QLatin1String("--max-connections"))
            o.MaxConnections = int(number(1000000));
        else if (a == QLatin1String("--smtp-url"))
            o.SmtpUrl = value();
        else if (a == QLatin1String("--smtp-user"))
            o.SmtpUser = value();
        else if (a == QLatin1String("--smtp-password-file"))
            o.SmtpPasswordFile = value();
        else if (a == QLatin1String("--mail-outbox"))
            o.MailOutbox = value();
        else if (a == QLatin1String("--statement-timeout"))
            o.StatementTimeoutMs = int(number(24 * 3600) * 1000);
        else if (a == QLatin1String("--online-keys-file"))
            o.OnlineKeysFile = value();
        else if (a == QLatin1String("--init"))
            o.Init = true;
        else
            throw Exception(QStringLiteral("Unknown option %1").arg(a));
    }
    // From here the options are checked together, when their final values are known.
    if (o.DatabaseUrl.isEmpty())
        throw Exception(QStringLiteral("--database is required"));
    if (!o.SmtpUrl.isEmpty() && !o.SmtpUrl.startsWith(QLatin1String("smtp://"))
        && !o.SmtpUrl.startsWith(QLatin1String("smtps://")))
        throw Exception(QStringLiteral("--smtp-url must start with smtp:// or smtps://"));
    // A password in a command line is seen by every user of the machine.
    if (!QUrl(o.SmtpUrl).userInfo().isEmpty())
        throw Exception(
            QStringLiteral("--smtp-url carries no user or password: use --smtp-user and --smtp-password-file"));
    // The other way round is accepted: a password file without a user passes this check.
    if (!o.SmtpUser.isEmpty() && o.SmtpPasswordFile.isEmpty())
        throw Exception(QStringLiteral("--smtp-user needs --smtp-password-file"));
    // A run with --init may go without the key file, any other run may not.
    if (o.KeyFile.isEmpty() && !o.Init)
        throw Exception(QStringLiteral("--key-file is required"));
    return o;
}

// Prepares the server without listening: the services are registered here and the sockets are
// opened by Start. A new group of services needs its Register call in this list, or Dispatch will
// not find its functions and answers "Unknown service".
TAppServer::TAppServer(const TAppServerOptions& options, const TMWKey& key, QObject* parent)
    : QObject(parent),
      m_options(options),
      m_key(key),
      m_database(std::make_unique<TServerDatabase>(TDatabaseUrl::Parse(options.DatabaseUrl))),
      m_reportServer(std::make_unique<TReportServer>(QDir(options.Resources).filePath(QStringLiteral("reports"))))
{
    // Unique among the servers of one database, also several in one process (tests) on port 0.
    m_serverID = QStringLiteral("%1:%2:%3")
                     .arg(QSysInfo::machineHostName(), QString::number(QCoreApplication::applicationPid()),
                          QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Sessions and storage tokens share one idle limit; the tokens get theirs a few lines below.
    m_sessions.SetIdleTimeout(options.SessionIdleTimeoutMs);
    m_database->SetStatementTimeLimit(options.StatementTimeoutMs);
    m_database->SetSyncCommits(options.SyncCommits);
    m_tokens.SetIdleTimeout(options.SessionIdleTimeoutMs);
    RegisterCoreServices();
    RegisterQueryServices(*this);
    RegisterConfigServices(*this);
    RegisterSecretServices(*this);
    RegisterStorageTokenService(*this);
    RegisterEventingServices(*this);
    RegisterRetrievalServices(*this);
    RegisterSecurityServices(*this);
    RegisterLookupServices(*this);
    RegisterMailerServices(*this);
    RegisterVehicleServices(*this);
    RegisterOrganisationServices(*this);
    RegisterClientServices(*this);
    RegisterBookingServices(*this);
    RegisterBookingStatusServices(*this);
    RegisterKTNServices(*this);
    RegisterBookingPricingServices(*this);
    RegisterInvoiceServices(*this);
    RegisterBookingInvoiceServices(*this);
    RegisterVISHireServices(*this);
    RegisterReportArchiveServices(*this);
    RegisterReportRetrievalServices(*this);
    RegisterFastReportsServices(*this);
    RegisterNoteEmailServices(*this);
    RegisterQuoteEmailServices(*this);
    RegisterPaymentServices(*this);
    RegisterBookingListServices(*this);
    RegisterAllocChartFlashCountServices(*this);
    RegisterDailyDiaryCountServices(*this);
    RegisterDaySheetServices(*this);
    RegisterBillingRunServices(*this);
    RegisterAllocationChartServices(*this);
    RegisterPostingServices(*this);
    RegisterRentalAgreementServices(*this);
    RegisterVehicleLookupServices(*this);
    RegisterSalesEnquiryServices(*this);
    RegisterPersonalInjuryClaimSendingService(*this);
    RegisterManagementReportServices(*this);
    RegisterRivalScoringServices(*this);
    RegisterUtilizationReportServices(*this);
    RegisterUserDefinedQueryServices(*this);
    // Dispatch expands each service's rights through this catalogue, so it has to be loaded before
    // the first request is served.
    m_writes.Load(QDir(m_options.Resources).filePath(QStringLiteral("schema/writes.catalogue")));
}

// Runs the listeners one after another on the caller's thread, so a slow one delays the caller.
// The commit already stands at this point: a standard exception from a listener is logged, and the
// listeners after it still run.
void TAppServer::Committed(TServiceContext& ACtx)
{
    for (const TCommitListener& listener : m_commitListeners) {
        try {
            listener(ACtx);
        } catch (const std::exception& e) {
            qCWarning(lcServer).noquote() << "After a commit:" << QString::fromUtf8(e.what());
        }
    }
}

// Ids start at 1 and are unique within this process; after a restart they begin again.
quint64 TAppServer::NewConnectionId()
{
    static QAtomicInteger<quint64> counter;
    return ++counter;
}

// A limit set in the options wins as it is. Otherwise the cap is worked out from the soft limit on
// open descriptors, and is 1000 where that limit cannot be read or is infinite.
int TAppServer::ConnectionCap() const
{
    if (m_options.MaxConnections > 0)
        return m_options.MaxConnections;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1000;
    // A socket and a thread's wake-up descriptor per connection, a database connection (SQLite:
    // the file, its log and its shared memory) once it runs a call; the rest is kept for the
    // listeners, the HTTP endpoint and the process itself.
    const qint64 perConnection = m_database->Backend() == TSqlBackend::SQLite ? 5 : 3;
    const qint64 reserve = 64 + m_options.Http.MaxConnections;
    // With a limit of 1024 and, say, 100 HTTP connections, the reserve is 164 and 860 descriptors
    // remain: 172 connections on SQLite, 286 on PostgreSQL. The lower bound keeps one connection
    // even when the reserve exceeds the limit and the quotient is zero or negative.
    return int(qBound(qint64(1), (qint64(limit.rlim_cur) - reserve) / perConnection, qint64(100000)));
}

// The listener and the HTTP routes hold references to this server, so their threads must have
// ended before its members are destroyed.
TAppServer::~TAppServer()
{
    Stop();
}

QString TAppServer::ServerVersionText()
{
    return QStringLiteral("0.1.0");
}

// Can be run again on an existing database: the first user is made when there are no portal users
// yet. The result is that user's generated password, for the caller to pass on, or an empty string
// when no user was created.
QString TAppServer::Init()
{
    const QString name = NewConnectionName();
    QString password;
    {
        // The handle lives in this inner block because Qt wants no copy of a connection left in
        // use when the connection is removed by name.
        QSqlDatabase db = m_database->Open(name);
        m_database->LoadSchema(QDir(m_options.Resources).filePath(QStringLiteral("schema")), &db);
        TServerSecrets::Settle(*m_database, db);
        StoreOnlineServiceKeys(db);
        if (TPortalUsers::Count(*m_database, db) == 0) {
            password = TPortalUsers::GeneratePassword();
            TPortalUsers::CreateUser(*m_database, db, QStringLiteral("admin"), password, m_options.PasswordIterations);
        }
        LoadCatalogue(db);
    }
    TServerDatabase::Close(name);
    return password;
}

void TAppServer::StoreOnlineServiceKeys(QSqlDatabase& ADb)
{
    // The online services' API keys live with the installation's configuration, not in a program.
    if (m_options.OnlineKeysFile.isEmpty())
        return;
    // An unreadable file stops the initialisation; otherwise a mistyped path would look like a
    // file that holds no keys.
    if (!QFileInfo(m_options.OnlineKeysFile).isReadable())
        throw Exception(QStringLiteral("The online service keys file cannot be read: ") + m_options.OnlineKeysFile);
    const TIniFile keys(m_options.OnlineKeysFile);
    for (const char* name : {"POAK", "PMAK"}) {
        const QString value =
            keys.ReadString(QStringLiteral("OnlineServices"), QString::fromLatin1(name), QString()).trimmed();
        // A missing or blank entry is skipped, so it does not take the place of a key that a later
        // run could supply. A key the database already holds is kept.
        if (!value.isEmpty())
            TServerSecrets::WriteIfUnset(*m_database, ADb, QString::fromLatin1(name), value);
    }
}

// Adds both demonstration users in one transaction and returns name and password pairs. A user for
// whom AddPortalDemoUser returns an empty string is left out, so the list may be shorter than two
// or empty.
QList<QPair<QString, QString>> TAppServer::SeedDemoUsers()
{
    const QString name = NewConnectionName();
    QList<QPair<QString, QString>> created;
    {
        QSqlDatabase db = m_database->Open(name);
        m_database->Begin(db);
        // Undoes the transaction when anything below throws, the commit included. It is declared
        // after the handle and so runs while the connection is still open; Dismiss turns it off
        // once the commit has succeeded.
        auto rollback = ScopeExit([&] { m_database->Rollback(db); });
        // Both may take mobile jobs of the demonstration company.
        const QString privileges = QStringLiteral("quorvel-desktop-access,mobile-access");
        const QString admin = AddPortalDemoUser(*this, db, QStringLiteral("admin"), QStringLiteral("USR-ADMIN"),
                                                QStringLiteral("ROLE-ADMIN"), QStringLiteral("HQ"), privileges);
        const QString branch = AddPortalDemoUser(*this, db, QStringLiteral("branch"), QStringLiteral("USR-BRANCH"),
                                                 QStringLiteral("ROLE-BRANCH"), QStringLiteral("NTH"), privileges);
        m_database->Commit(db);
        rollback.Dismiss();
        if (!admin.isEmpty())
            created.append({QStringLiteral("admin"), admin});
        if (!branch.isEmpty())
            created.append({QStringLiteral("branch"), branch});
    }
    TServerDatabase::Close(name);
    return created;
}

// The leading colons in the call below pick the free function of the same name; without them the
// name would mean this method, which takes no arguments.
void TAppServer::SeedDemoDiary()
{
    const QString name = NewConnectionName();
    {
        QSqlDatabase db = m_database->Open(name);
        m_database->Begin(db);
        auto rollback = ScopeExit([&] { m_database->Rollback(db); });
        ::SeedDemoDiary(db, Now());
        m_database->Commit(db);
        rollback.Dismiss();
    }
    TServerDatabase::Close(name);
}

// The seeding steps share one transaction, so a failure in a later step also takes back the rows
// of the earlier ones.
void TAppServer::SeedDemoFleet()
{
    const QString name = NewConnectionName();
    {
        QSqlDatabase db = m_database->Open(name);
        m_database->Begin(db);
        auto rollback = ScopeExit([&] { m_database->Rollback(db); });
        ::SeedDemoFleet(db, Now());
        ::SeedDemoModelPictures(db, m_options.Resources);
        ::SeedDemoAvailability(db);
        ::SeedDemoBookingList(db, Now());
        ::SeedDemoBillingRun(db, Now());
        SeedDemoRivalScheme(*m_database, db);
        m_database->Commit(db);
        rollback.Dismiss();
    }
    TServerDatabase::Close(name);
}

// Runs at --init and at each effective start, so the stored queries follow the files in the
// resources folder.
void TAppServer::LoadCatalogue(QSqlDatabase& db)
{
    QueryCatalogue::Store(*m_database, db, QDir(m_options.Resources).filePath(QStringLiteral("queries")));
}

// Does nothing on a server already started. The database comes first, because requests can arrive
// as soon as a listener is open. A listener that cannot open throws after Stop has undone what was
// running, so Start may be tried again.
void TAppServer::Start()
{
    if (m_started)
        return;
    const QString name = NewConnectionName();
    {
        QSqlDatabase db = m_database->Open(name);
        m_database->LoadSchema(QDir(m_options.Resources).filePath(QStringLiteral("schema")), nullptr);
        LoadCatalogue(db);
        // A database made before the server kept the secrets gets its bank details key here.
        TServerSecrets::Settle(*m_database, db);
    }
    TServerDatabase::Close(name);

    if (!m_options.NatsUrl.isEmpty()) {
        // The object stays in place when connecting fails, so a pointer that is set does not prove
        // that the hub is connected.
        m_nats = std::make_unique<TMWNatsConnection>();
        try {
            m_nats->Connect(m_options.NatsUrl);
        } catch (const Exception& e) {
            // The server serves without the hub; clients fall back to polling.
            qCWarning(lcServer).noquote() << e.Message();
        }
    }

    // The first client's handshake need not wait for the crypto library to load.
    TMWHandshake::WarmUp();
    if (m_options.Listen) {
        m_listenThread = new QThread;
        m_listenThread->setObjectName(QStringLiteral("qv-listen"));
        // Created without a parent, because Qt refuses to move an object that has one to another
        // thread. Stop deletes it.
        m_listener = new TServerListener(*this);
        m_listener->moveToThread(m_listenThread);
        m_listenThread->start();
        bool ok = false;
        QString error;
        // The socket must be opened on the thread whose event loop will serve it. The blocking
        // call waits for the result, which also keeps the locals captured by reference alive while
        // the lambda runs.
        QMetaObject::invokeMethod(
            m_listener,
            [&] {
                ok = m_listener->listen(QHostAddress(m_options.ListenAddress), m_options.Port);
                error = m_listener->errorString();
                // Asked from the socket, not copied from the options: with port 0 the system
                // chooses the number.
                m_listenPort = m_listener->serverPort();
            },
            Qt::BlockingQueuedConnection);
        // The error text was copied above because Stop deletes the listener that held it.
        if (!ok) {
            Stop();
            throw Exception(QStringLiteral("Cannot listen on %1:%2: %3")
                                .arg(m_options.ListenAddress)
                                .arg(m_options.Port)
                                .arg(error));
        }
    }
    // Comes after the middleware listener; if HTTP cannot open, the Stop inside StartHttp closes
    // that listener too.
    if (m_options.HttpListen)
        StartHttp();
    m_started = true;
}

// Opens the HTTP endpoint on its own thread and then records its addresses in the configuration.
// That order matters, since the addresses contain the port actually bound.
void TAppServer::StartHttp()
{
    m_httpThread = new QThread;
    m_httpThread->setObjectName(QStringLiteral("qv-http"));
    m_httpThread->start();
    // Listening on every address, the address clients are to use is the one each request
    // arrived on, unless one is advertised: "0.0.0.0" would send a workstation to itself.
    const QHostAddress listen(m_options.ListenAddress);
    const bool anyAddress = listen == QHostAddress(QHostAddress::AnyIPv4)
                            || listen == QHostAddress(QHostAddress::AnyIPv6)
                            || listen == QHostAddress(QHostAddress::Any);
    const QString host = !m_options.AdvertiseHost.isEmpty() ? m_options.AdvertiseHost
                         : anyAddress                       ? QString()
                                                            : m_options.ListenAddress;
    // A plain object whose one use is to belong to the HTTP thread, so that the call below runs
    // there and the HTTP server is created on the thread that serves it.
    auto* holder = new QObject;
    holder->moveToThread(m_httpThread);
    quint16 port = 0;
    QString error;
    QMetaObject::invokeMethod(
        holder,
        [&] {
            m_http = new TServerHttp(m_options.Http);
            // The load balancer of one server answers with that server.
            m_http->Route(QStringLiteral("/LoadBalancer/ConnectionString"), [host](const THttpRequest& request) {
                // The host is captured by value because the route is called long after StartHttp
                // has returned. A request with port=3010 gets "RESULT=1;HOST=" and the host; one
                // with no port, a non-number or 70000 gets "RESULT=0".
                bool ok = false;
                const int port = QUrlQuery(request.Url).queryItemValue(QStringLiteral("port")).toInt(&ok);
                THttpReply reply;
                reply.Body =
                    !ok || port <= 0 || port > 65535
                        ? QByteArray("RESULT=0")
                        : QStringLiteral("RESULT=1;HOST=%1").arg(host.isEmpty() ? request.Local : host).toUtf8();
                return reply;
            });
            // Qt does not support exceptions passing through its event loop, so a failure is
            // carried back to the starting thread as text, with port left at 0.
            try {
                RegisterSiteDiscovery(*m_http, *this, host);
                RegisterPortalUserService(*m_http, *this);
                RegisterStorageService(*m_http, *this);
                RegisterBrokerAvailabilityPage(*m_http);
                RegisterPersonalInjuryClaimService(*m_http);
                // Listening comes after the routes are registered, so the first request already
                // finds them.
                if (m_http->listen(QHostAddress(m_options.ListenAddress), m_options.HttpPort))
                    port = m_http->serverPort();
                else
                    error = m_http->errorString();
            } catch (const Exception& e) {
                error = e.Message();
            }
        },
        Qt::BlockingQueuedConnection);
    delete holder;
    // A listening server reports a port above 0, so 0 covers both a failed listen and an exception
    // during registration.
    if (port == 0) {
        Stop();
        throw Exception(QStringLiteral("Cannot listen for HTTP on %1:%2: %3")
                            .arg(m_options.ListenAddress)
                            .arg(m_options.HttpPort)
                            .arg(error));
    }
    m_httpPort = port;
    // Clients find the portal's user service where the settings say; a stand-in address
    // recorded by an earlier start follows this one.
    const QString name = NewConnectionName();
    {
        QSqlDatabase db = m_database->Open(name);
        const QString url = PortalUserServiceURL(host, m_httpPort);
        const TResultSet rs = m_database->RunNative(
            db,
            QStringLiteral(
                "SELECT configuration_value FROM configuration WHERE configuration_name = 'WEX_REST_SERVICE_URL'"),
            {});
        const QString stored = rs.Rows.isEmpty() ? QString() : rs.Rows[0][0].toString();
        if (stored.isEmpty()
            || (stored.startsWith(QStringLiteral("http://%1:").arg(host))
                && stored.endsWith(QLatin1String("/portal/"))))
            m_database->RunNative(db,
                                  QStringLiteral("INSERT INTO configuration (configuration_name, configuration_value) "
                                                 "VALUES ('WEX_REST_SERVICE_URL', ?) ON CONFLICT (configuration_name) "
                                                 "DO UPDATE SET configuration_value = excluded.configuration_value"),
                                  {url});
        EnsureStorageServiceSettings(*this, db, host, m_httpPort);
        EnsureBrokerAvailabilitySetting(*this, db, host, m_httpPort);
        EnsurePersonalInjuryClaimSettings(*this, db, host, m_httpPort);
    }
    TServerDatabase::Close(name);
}

// Tests each part by its pointer and not by m_started, so it also clears up after a start that
// failed halfway, and a second call finds nothing to do. It must not be called from the listener's
// or the HTTP thread: a blocking call to one's own thread deadlocks.
void TAppServer::Stop()
{
    if (m_listener) {
        // Connections are closed and the listener deleted on its own thread, while that thread's
        // event loop still runs; after quit these calls would wait for ever.
        QMetaObject::invokeMethod(
            m_listener, [l = m_listener] { l->CloseAll(); }, Qt::BlockingQueuedConnection);
        QMetaObject::invokeMethod(
            m_listener, [l = m_listener] { delete l; }, Qt::BlockingQueuedConnection);
        m_listener = nullptr;
        m_listenThread->quit();
        // Deleting a QThread that is still running aborts the program, so its end is awaited
        // first.
        m_listenThread->wait();
        delete m_listenThread;
        m_listenThread = nullptr;
    }
    if (m_httpThread) {
        if (m_http) {
            auto* holder = new QObject;
            holder->moveToThread(m_httpThread);
            QMetaObject::invokeMethod(
                holder, [this] { delete m_http; }, Qt::BlockingQueuedConnection);
            delete holder;
            m_http = nullptr;
        }
        m_httpThread->quit();
        m_httpThread->wait();
        delete m_httpThread;
        m_httpThread = nullptr;
    }
    // The hub goes after both listeners, whose services may still push through it until they are
    // closed.
    if (m_nats) {
        m_nats->Close();
        m_nats.reset();
    }
    m_started = false;
}

// Needs no listener, so a caller in the same process can have a channel while the Listen option is
// off.
std::unique_ptr<TMWChannel> TAppServer::OpenChannel(const TMWKey& key, qint64 maxFrameSize)
{
    return std::make_unique<TInProcessChannel>(*this, key, maxFrameSize);
}

namespace {
// The start-up of the program draws its first key batch before its log-on form.
constexpr int MaxKeyBatchesBeforeLogOn = 3;
} // namespace

// Answers one request and turns refusals and failures into replies. The checks run from general to
// particular: session, known service, user logged on, rights, and then the handler. SessionRefused
// tells the client that its session is not accepted here; other refusals are ServerError with a
// message.
TMWReply TAppServer::Dispatch(const TMWRequest& request, QSqlDatabase& db, TOrigin& origin)
{
    TMWReply reply;
    auto refuse = [&reply](TMWReply::Status status, const QString& message) {
        reply.status = status;
        reply.value = message;
        return reply;
    };
    if (request.kind == TMWRequest::LogOn) {
        // A second log-on on the same connection is refused, so its session cannot be exchanged
        // for another one.
        if (!origin.Session.isEmpty())
            return refuse(TMWReply::ServerError, QStringLiteral("This connection already carries a session"));
        // The client's description is optional and is cut to 200 characters before it is kept with
        // the session.
        const QString client = request.args.isEmpty() ? QString() : request.args[0].toString();
        origin.Session = m_sessions.Create(client.left(200), origin.Connection);
        reply.value = origin.Session;
        return reply;
    }
    // A connection carries one session: the first it names.
    if (!origin.Session.isEmpty() && request.session != origin.Session)
        return refuse(TMWReply::SessionRefused, QStringLiteral("The session belongs to another connection"));
    const std::optional<TSession> session = m_sessions.Use(request.session, origin.Connection);
    if (!session)
        return refuse(TMWReply::SessionRefused, QStringLiteral("No such session"));
    // Set after the session has been accepted, so a wrong token does not tie the connection to it.
    // From now on a request naming another session is refused above.
    origin.Session = session->Token;
    const TServiceRegistry::Entry* entry = m_services.Find(request.service, request.function);
    // An entry registered without a version answers requests of any version; otherwise the two
    // texts must be equal.
    if (!entry || (!entry->Version.isEmpty() && entry->Version != request.version))
        return refuse(TMWReply::ServerError, QStringLiteral("Unknown service %1, version %2, function %3")
                                                 .arg(request.service, request.version, request.function));
    // A session without a user reaches just what the registry opens before log-on, which may
    // depend on the arguments. The key batches are limited further below: the count is taken for
    // that service alone, and 3 passes while 4 is refused.
    if (session->User.isEmpty() && !TServiceRegistry::OpenBeforeLogOn(request.service, request.function, request.args))
        return refuse(TMWReply::ServerError,
                      QStringLiteral("The service %1 needs a user who has logged on").arg(request.service));
    // Before log-on a session draws a few key batches at most.
    if (session->User.isEmpty() && request.service == QLatin1String("GlobalFuncsService")
        && m_sessions.CountBeforeLogOn(session->Token) > MaxKeyBatchesBeforeLogOn)
        return refuse(TMWReply::ServerError,
                      QStringLiteral("The service %1 needs a user who has logged on").arg(request.service));
    // The user comes from the session found above, not from the request, so a client cannot name
    // another user here.
    TServiceContext ctx{
        *this, db, session->Token, session->User, request.service, request.version, request.function, origin.Peer};
    // Shared by the rights check and the handler, so both kinds of refusal leave the same audit
    // row. When that row cannot be written the client is still refused, and the lost row is noted
    // in the log.
    auto refused = [&](const ERightsRefused& e) {
        try {
            TServerRights::WriteRefusal(ctx, e);
        } catch (const Exception& audit) {
            qCWarning(lcServer).noquote() << "The refusal's audit row was not written:" << audit.Message();
        }
        qCInfo(lcServer).noquote() << "Refused" << request.service << request.function << "to" << session->User
                                   << e.Topic;
        return refuse(TMWReply::ServerError, e.Message());
    };
    // Skipped for services registered without a right and for calls open before log-on. If the
    // check itself fails, for example on a database error, the call is answered with that error
    // and the handler does not run.
    if (!session->User.isEmpty() && !entry->Right.Items().isEmpty()) {
        try {
            TServerRights::Require(ctx, m_writes.Expand(entry->Right.Items()),
                                   QStringLiteral("%1.%2").arg(request.service, request.function));
        } catch (const ERightsRefused& e) {
            return refused(e);
        } catch (const Exception& e) {
            return refuse(TMWReply::ServerError, e.Message());
        }
    }
    // A message that is empty or just blanks is replaced, so the client gets a text that at least
    // names the service.
    auto failed = [&](const QString& message) {
        // The service's name and message only: arguments may hold secrets.
        qCInfo(lcServer).noquote() << "Service" << request.service << request.function << "failed:" << message;
        return refuse(TMWReply::ServerError,
                      message.trimmed().isEmpty()
                          ? QStringLiteral("The service %1 failed without saying why").arg(request.service)
                          : message);
    };
    // A handler may find a missing right itself once it has looked at the arguments. That case is
    // caught first so that it is audited as a refusal and not logged as an ordinary failure.
    try {
        reply.value = entry->Handler(ctx, request.args);
    } catch (const ERightsRefused& e) {
        return refused(e);
    } catch (const Exception& e) {
        return failed(e.Message());
    } catch (const std::exception& e) {
        return failed(QString::fromUtf8(e.what()));
    }
    return reply;
}
