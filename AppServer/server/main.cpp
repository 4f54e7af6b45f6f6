// quorvel-server: the application server stand-in. See TAppServerOptions::Usage.
#include "AppServer/AppServer.h"
#include "middleware/mwKey.h"
#include "vcl/Exceptions.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char** argv)
{
    // Everything the server writes (database, its log files, the key) is its user's alone.
    ::umask(077);
    // Use every descriptor the system allows; the connection cap is derived from that.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.contains(QStringLiteral("--help"))) {
        std::fputs(qPrintable(TAppServerOptions::Usage()), stdout);
        return 0;
    }
    try {
        const TAppServerOptions options = TAppServerOptions::Parse(args);
        if (options.Init) {
            if (!options.KeyFile.isEmpty())
                TMWKey::LoadOrGenerate(options.KeyFile);
            TAppServer server(options, TMWKey());
            const QString password = server.Init();
            std::printf("Database ready: %s\n", qPrintable(server.Database().Url().Display()));
            if (!password.isEmpty())
                std::printf("First user: admin\nPassword:   %s\n(shown this once; it is stored only as a salted hash)\n",
                            qPrintable(password));
            return 0;
        }
        TAppServer server(options, TMWKey::LoadFromFile(options.KeyFile));
        server.Start();
        std::printf("quorvel-server listening on %s:%u (database %s", qPrintable(options.ListenAddress),
                    unsigned(server.ListenPort()), qPrintable(server.Database().Url().Display()));
        if (server.HttpPort())
            std::printf(", load balancer http://%s:%u/", qPrintable(options.ListenAddress), unsigned(server.HttpPort()));
        if (!options.NatsUrl.isEmpty())
            std::printf(", messaging %s%s", qPrintable(options.NatsUrl), server.Messaging() ? "" : " (not reachable)");
        std::printf(")\n");
        std::fflush(stdout);

        if (::pipe(signalPipe) == 0) {
            std::signal(SIGINT, onSignal);
            std::signal(SIGTERM, onSignal);
        }
        QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        const int rc = app.exec();
        server.Stop();
        return rc;
    } catch (const Exception& e) {
        std::fprintf(stderr, "quorvel-server: %s\n", qPrintable(e.Message()));
        return 1;
    }
}
