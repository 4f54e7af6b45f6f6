// quorvel-server: the application server stand-in. See TAppServerOptions::Usage and the
// options of this program below it.
#include "ServerLog.h"

#include "AppServer/AppServer.h"
#include "AppServer/BillingRunServices.h"
#include "AppServer/PortalUsers.h"
#include "AppServer/RedactionProcessor.h"
#include "AppServer/VehicleLookupRetryProcessor.h"
#include "middleware/mwKey.h"
#include "vcl/Exceptions.h"

#include <QGuiApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <openssl/rand.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Carries a signal into the event loop: onSignal writes to [1], and the notifier in main watches
// [0].
int signalPipe[2] = {-1, -1};

// Runs in signal context, where Qt calls and stdio are not allowed but write() is. The byte's
// value does not matter, only that the pipe becomes readable.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &c, 1);
}

const char* const ProgramUsage =
    "  --log-file PATH        the server's rolling log (default quorvel-server.log beside a\n"
    "                         SQLite database; none for PostgreSQL unless given)\n"
    "  --reset-password USER  give USER a new generated password, print it once, then exit\n"
    "  --billing-run-minutes N  run the billing run at start and every N minutes (default 15;\n"
    "                         0: only when an operator calls BILLING_RUN_SERVICE)\n";

// Takes "--name VALUE" out of AArgs; false when it is not there. Raises for a missing value.
bool TakeOption(QStringList& AArgs, const QString& AName, QString& AValue)
{
    // Takes the first occurrence only; a repeated option stays in AArgs.
    const int i = AArgs.indexOf(AName);
    if (i < 0)
        return false;
    if (i + 1 >= AArgs.size())
        throw Exception(QStringLiteral("%1 needs a value").arg(AName));
    AValue = AArgs.at(i + 1);
    // Name and value both go, so that TAppServerOptions::Parse sees only the arguments left over.
    AArgs.remove(i, 2);
    return true;
}

// Cuts the 7 characters of "sqlite:" and keeps the directory: "sqlite:/data/app.db" gives
// "/data/quorvel-server.log". Another kind of database gives an empty path, with which Install
// logs to standard error only.
QString DefaultLogFile(const QString& ADatabaseUrl)
{
    if (!ADatabaseUrl.startsWith(QLatin1String("sqlite:")))
        return QString();
    return QFileInfo(ADatabaseUrl.mid(7)).absolutePath() + QStringLiteral("/quorvel-server.log");
}

// A new salted hash for the user's new password; sessions already open are not touched.
int ResetPassword(TAppServer& AServer, const QString& AUser)
{
    const QString name = NewConnectionName();
    // Declared before db so that it runs after db is destroyed: Qt wants no QSqlDatabase handle
    // left when a named connection is removed. It also runs when a statement below raises.
    auto close = qScopeGuard([&name] { TServerDatabase::Close(name); });
    QSqlDatabase db = AServer.Database().Open(name);
    TServerDatabase& database = AServer.Database();
    const TResultSet found =
        database.RunNative(db, QStringLiteral("SELECT COUNT(*) FROM portal_users WHERE user_name = ?"), {AUser});
    // Looked up first because an UPDATE that matches no row is no error in SQL, and a mistyped
    // name would otherwise be reported as a reset.
    if (found.Rows.isEmpty() || found.Rows[0][0].toInt() == 0) {
        std::fprintf(stderr, "quorvel-server: there is no user %s\n", qPrintable(AUser));
        return 1;
    }
    QByteArray salt(16, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size())) != 1)
        throw Exception(QStringLiteral("No random bytes for a salt"));
    const QString password = TPortalUsers::GeneratePassword();
    const QByteArray hash = TPortalUsers::Hash(password, salt, TPortalUsers::Iterations);
    // Salt, hash and iteration count change in one statement, since a hash can be checked only
    // with the salt and count it was made from.
    database.RunNative(
        db,
        QStringLiteral("UPDATE portal_users SET password_salt = ?, password_hash = ?, iterations = ? "
                       "WHERE user_name = ?"),
        {QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()), TPortalUsers::Iterations, AUser});
    // The log gets the name only; the password goes to standard output, which the log does not
    // copy.
    qInfo("The password of user %s was reset", qPrintable(AUser));
    std::printf("User:       %s\nPassword:   %s\n(shown this once; it is stored only as a salted hash)\n",
                qPrintable(AUser), qPrintable(password));
    return 0;
}

} // namespace

// Runs in one of three ways after the options are read: reset a password, prepare the database, or
// serve until a signal. The first two return without calling Start.
int main(int argc, char** argv)
{
    // Everything the server writes (database, its log files, the key) is its user's alone.
    ::umask(077);
    // Use every descriptor the system allows; the connection cap is derived from that.
    rlimit limit{};
    // A process may raise its soft limit up to the hard one without privileges. A failure is
    // ignored and the old limit stays.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    // Report layouts are drawn with fonts, which a Gui application gives; a server has no
    // display, so it always draws offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes the options it knows itself out of arguments(); the program name is dropped next,
    // leaving this program's own options.
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.contains(QStringLiteral("--help"))) {
        std::fputs(qPrintable(TAppServerOptions::Usage()), stdout);
        std::fputs(ProgramUsage, stdout);
        return 0;
    }
    // Declared outside the try block so that the log stays open while the server is destroyed and
    // while the catch block reports an error. It does no harm when Install was never reached.
    auto closeLog = qScopeGuard([] { TServerLog::Uninstall(); });
    try {
        QString logFile, resetUser, billingMinutes = QStringLiteral("15");
        // Whether the option was given is kept apart from its value, so that an explicit empty
        // path turns the file off instead of bringing back the default.
        const bool logGiven = TakeOption(args, QStringLiteral("--log-file"), logFile);
        TakeOption(args, QStringLiteral("--billing-run-minutes"), billingMinutes);
        bool minutesOk = false;
        const int billingInterval = billingMinutes.toInt(&minutesOk);
        // The upper bound of one day also keeps the later conversion to milliseconds within an
        // int: 1440 * 60000 is 86,400,000.
        if (!minutesOk || billingInterval < 0 || billingInterval > 24 * 60)
            throw Exception(QStringLiteral("--billing-run-minutes takes 0 to 1440 minutes"));
        const bool reset = TakeOption(args, QStringLiteral("--reset-password"), resetUser);
        const TAppServerOptions options = TAppServerOptions::Parse(args);
        if (!logGiven)
            logFile = DefaultLogFile(options.DatabaseUrl);
        // Without a file the messages are still bounded lines, and standard error is capped.
        TServerLog::Install(logFile);
        // Tested before Init, so with both options given only the password is reset.
        if (reset) {
            TAppServer server(options, TMWKey());
            return ResetPassword(server, resetUser);
        }
        if (options.Init) {
            // The returned key is not used here; a normal start reads the same file through
            // LoadFromFile.
            if (!options.KeyFile.isEmpty())
                TMWKey::LoadOrGenerate(options.KeyFile);
            TAppServer server(options, TMWKey());
            const QString password = server.Init();
            QList<QPair<QString, QString>> users = server.SeedDemoUsers();
            server.SeedDemoFleet();
            server.SeedDemoDiary();
            // An empty password means there is none to show for admin. Otherwise admin joins the
            // list, so the closing note is printed even when no demo user was made; the loop below
            // skips the name because it has been printed already.
            if (!password.isEmpty())
                users.prepend({QStringLiteral("admin"), password});
            std::printf("Database ready: %s\n", qPrintable(server.Database().Url().Display()));
            for (const QString& report : server.Database().SchemaReports())
                std::printf("%s\n", qPrintable(report));
            if (!password.isEmpty())
                std::printf("First user: admin\nPassword:   %s\n", qPrintable(password));
            for (const auto& user : users)
                if (user.first != QLatin1String("admin"))
                    std::printf("User:       %s\nPassword:   %s\n", qPrintable(user.first), qPrintable(user.second));
            if (!users.isEmpty())
                std::printf("(shown this once; stored only as salted hashes)\n");
            return 0;
        }
        TAppServer server(options, TMWKey::LoadFromFile(options.KeyFile));
        server.Start();
        // Scheduled client redactions fall due by the minute.
        TRedactionProcessor redactions(server.Database());
        redactions.Start(60000);
        // Vehicle lookups scheduled again, by the minute too.
        TVehicleLookupRetryProcessor lookups(server);
        lookups.Start(60000);
        TBillingRunJob billing(server);
        // Minutes become milliseconds: the default 15 gives 900,000. A 0 is passed on as 0, the
        // setting for runs made only on an operator's call.
        billing.Start(billingInterval * 60000);
        std::printf("quorvel-server listening on %s:%u (database %s", qPrintable(options.ListenAddress),
                    unsigned(server.ListenPort()), qPrintable(server.Database().Url().Display()));
        if (server.HttpPort())
            std::printf(", load balancer http://%s:%u/", qPrintable(options.ListenAddress),
                        unsigned(server.HttpPort()));
        if (!options.NatsUrl.isEmpty())
            std::printf(", messaging %s%s", qPrintable(options.NatsUrl), server.Messaging() ? "" : " (not reachable)");
        std::printf(")\n");
        // Standard output is usually fully buffered when it is not a terminal; without the flush,
        // a program waiting for this line might not see it while the server runs.
        std::fflush(stdout);
        qInfo("Listening on %s:%u, load balancer port %u, database %s", qPrintable(options.ListenAddress),
              unsigned(server.ListenPort()), unsigned(server.HttpPort()),
              qPrintable(server.Database().Url().Display()));

        // The pipe must exist before the handlers are set, since onSignal writes to it at once. A
        // signal that comes before exec() is not lost: its byte waits in the pipe until the event
        // loop looks.
        if (::pipe(signalPipe) == 0) {
            std::signal(SIGINT, onSignal);
            std::signal(SIGTERM, onSignal);
        }
        QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
        // The notifier fires inside the event loop, where quit() may be called; exec() then
        // returns and the orderly stop below follows.
        QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        const int rc = app.exec();
        // Stopped while the processors and the billing job still exist; they are destroyed after
        // it, in reverse order and before the server they were given.
        server.Stop();
        qInfo("Stopped");
        return rc;
    } catch (const Exception& e) {
        // An error raised before Install, such as a bad number of minutes, goes through Qt's
        // default handler; a later one also reaches the log file, if there is one.
        qCritical("quorvel-server: %s", qPrintable(e.Message()));
        return 1;
    }
}
