// The hire cycle as a clerk walks it: a real server and hub on a fresh database, the real client
// driven from inside by the window driver module, one line per step of what it saw.
#include "ProgramFolder.h"

#include "TestDatabases.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include <iostream>

namespace {

// The road's steps in order, as the driver names them.
const QStringList Road = {
    QStringLiteral("log-on"),           QStringLiteral("front-screen"), QStringLiteral("client-list"),
    QStringLiteral("client-window"),    QStringLiteral("new-booking"),  QStringLiteral("quote"),
    QStringLiteral("save-enquiry"),     QStringLiteral("confirm"),      QStringLiteral("pre-rental-check"),
    QStringLiteral("rental-agreement"), QStringLiteral("check-in"),     QStringLiteral("payment"),
    QStringLiteral("final-invoice"),    QStringLiteral("day-sheet"),    QStringLiteral("booking-totals"),
    QStringLiteral("changeover-hire"),  QStringLiteral("vehicle-list"), QStringLiteral("report-viewer"),
    QStringLiteral("booking-list-report"),
    QStringLiteral("group-questions"),
    QStringLiteral("drivers-map"),      QStringLiteral("vehicle-tracker"),
    QStringLiteral("booking-documents"),
    QStringLiteral("tasks-daily-diary"),
    QStringLiteral("email-templates"),
    QStringLiteral("loan-calculator"),
    QStringLiteral("standard-reports"),
    QStringLiteral("grid-chart"),
    QStringLiteral("workshop-chart"),
    QStringLiteral("management-reports"),
    QStringLiteral("import-account-data"),
    QStringLiteral("custom-data-export"),
    QStringLiteral("post-to-accounts"),
    QStringLiteral("accident-reports"),
};

// One walk of the test: which user logs on, at which site, and on which database backend. All
// members except the backend are C strings, turned into QString at the place of use.
struct TRoadCase
{
    // Ends up in two places: as the suffix of the test's name and as the folder its screenshots go
    // to. It must therefore be unique among the cases, and hold only letters, digits and
    // underscores, which is what GoogleTest accepts in a parameter name.
    const char* Name;
    TSqlBackend Backend;
    // Looked up among the users the server's first run prints, so it must be spelled as printed
    // there. A name that is missing stops the test before the hub is started.
    const char* User;
    const char* Site;
};

// The case by its name in the test's messages.
void PrintTo(const TRoadCase& ACase, std::ostream* AOut)
{
    *AOut << ACase.Name;
}

// A process of the test, ended when the test ends.
class TChildProcess
{
public:
    QProcess Process;

    // Asks the process to end and gives it ten seconds, then kills it and waits five more. In the
    // test the server is declared after the hub, so it is ended first and does not lose its hub
    // while it runs.
    ~TChildProcess()
    {
        if (Process.state() == QProcess::NotRunning)
            return;
        Process.terminate();
        if (!Process.waitForFinished(10000)) {
            Process.kill();
            Process.waitForFinished(5000);
        }
    }

    // Starts AProgram and waits until its output holds AReady; false (with its output in
    // AOutput) when it ends first or does not say so in time.
    bool Start(const QString& AProgram, const QStringList& AArguments, const QString& AReady, QString& AOutput)
    {
        // One stream for both channels: the ready text and the "already in use" text are found
        // whichever channel the program writes them to.
        Process.setProcessChannelMode(QProcess::MergedChannels);
        Process.start(AProgram, AArguments);
        QElapsedTimer clock;
        clock.start();
        // The limit of 60 seconds holds for one start. The wait of 50 ms inside only paces the
        // loop, so output and state are looked at about twenty times a second.
        while (clock.elapsed() < 60000) {
            Process.waitForReadyRead(50);
            // The output is added up and searched as a whole, so a ready text that arrives in two
            // pieces is still found.
            AOutput += QString::fromUtf8(Process.readAll());
            if (AOutput.contains(AReady))
                return true;
            if (Process.state() == QProcess::NotRunning)
                return false;
        }
        // Out of time with the process still running. It is left to the destructor, and the caller
        // gets what was printed so far.
        return false;
    }

    // A port found closed can be taken by another test before the program binds it: start
    // again on fresh ports while the program says the address is in use.
    bool StartOnClosedPorts(const QString& AProgram, const std::function<QStringList()>& AArguments,
                            const QString& AReady, QString& AOutput)
    {
        // AArguments is called anew for every attempt, so each one gets fresh ports. Whatever the
        // callback stores by reference belongs to the last attempt, which is the one that
        // succeeded when this returns true.
        for (int attempt = 0; attempt < 5; ++attempt) {
            // The search for "already in use" below must see this attempt's words only.
            AOutput.clear();
            if (Start(AProgram, AArguments(), AReady, AOutput))
                return true;
            // Any other failure would come back on another port too, so it is reported at once
            // with its output.
            if (!AOutput.contains(QLatin1String("already in use"), Qt::CaseInsensitive))
                return false;
            // The failed process has to be over before the same QProcess can be started again.
            Process.waitForFinished(10000);
        }
        return false;
    }
};

// Runs the server once with AArguments to its end; its output.
QString RunServer(const QStringList& AArguments, int& AExitCode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(QUORVEL_SERVER_EXECUTABLE), AArguments);
    process.waitForFinished(120000);
    // A crashed process has no meaningful exit code; it becomes -1, so a caller that compares with
    // 0 sees it as a failure.
    AExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAll());
}

class ClerkRoadTest : public testing::TestWithParam<TRoadCase>
{};

} // namespace

// The order is fixed by what each part needs: the passwords come from the first run, the hub's
// port goes into the server's arguments, and the server's port goes into the client's folder. Only
// then is the client run, and its result file is checked against the road step by step.
TEST_P(ClerkRoadTest, TheHireCycleAsAClerkWalksIt)
{
    const TRoadCase& road = GetParam();
    TTestDatabase database(road.Backend);
    QV_REQUIRE_DATABASE(database);
    const QString nats = QStandardPaths::findExecutable(QStringLiteral("nats-server"));
    ASSERT_FALSE(nats.isEmpty()) << "nats-server is not installed (scripts/setup.sh installs it)";

    // Declared before the processes, so the folder with the key file and the server's log is
    // removed only after they have ended.
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString keyFile = data.filePath(QStringLiteral("installation.key"));
    const QStringList databaseArgs{QStringLiteral("--database"), database.UrlText(), QStringLiteral("--key-file"),
                                   keyFile};

    // The first run prints the two demonstration users' passwords once.
    int rc = 0;
    // This run ends by itself. The server started further down gets the same database and the same
    // key file, so it finds what this run created.
    const QString init = RunServer(databaseArgs + QStringList{QStringLiteral("--init")}, rc);
    ASSERT_EQ(rc, 0) << init.toStdString();
    QMap<QString, QString> passwords;
    // Takes the name from one line and the password from the next: "User: branch" followed by
    // "Password: x1" gives branch and x1. The blanks allowed before the line break also cover a
    // carriage return.
    static const QRegularExpression userLine(
        QStringLiteral("(?:First user|User):\\s*(\\S+)\\s*\\nPassword:\\s*(\\S+)"));
    for (const QRegularExpressionMatch& m : userLine.globalMatch(init))
        passwords.insert(m.captured(1), m.captured(2));
    ASSERT_TRUE(passwords.contains(QString::fromLatin1(road.User))) << init.toStdString();

    TChildProcess hub;
    quint16 natsPort = 0;
    QString hubOutput;
    ASSERT_TRUE(hub.StartOnClosedPorts(
        nats,
        [&] {
            // Written through the reference, so that after the start natsPort is the port the hub
            // really listens on.
            natsPort = ClosedPort();
            return QStringList{QStringLiteral("-a"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                               QString::number(natsPort)};
        },
        QStringLiteral("Server is ready"), hubOutput))
        << hubOutput.toStdString();

    TChildProcess server;
    quint16 port = 0;
    QString serverOutput;
    ASSERT_TRUE(server.StartOnClosedPorts(
        QStringLiteral(QUORVEL_SERVER_EXECUTABLE),
        [&] {
            port = ClosedPort();
            const quint16 httpPort = ClosedPort();
            return databaseArgs
                   + QStringList{QStringLiteral("--listen"),
                                 QStringLiteral("127.0.0.1"),
                                 QStringLiteral("--port"),
                                 QString::number(port),
                                 QStringLiteral("--http-port"),
                                 QString::number(httpPort),
                                 QStringLiteral("--nats"),
                                 QStringLiteral("nats://127.0.0.1:%1").arg(natsPort),
                                 QStringLiteral("--billing-run-minutes"),
                                 QStringLiteral("0"),
                                 QStringLiteral("--log-file"),
                                 data.filePath(QStringLiteral("server.log"))};
        },
        QStringLiteral("quorvel-server listening on"), serverOutput))
        << serverOutput.toStdString();

    // Screenshots of an earlier run are cleared away, otherwise they would satisfy the check for a
    // picture of each passed step.
    const QString shots = QDir(QStringLiteral(QUORVEL_E2E_SCREENS)).filePath(QString::fromLatin1(road.Name));
    QDir(shots).removeRecursively();
    TProgramFolder folder(port, keyFile);
    const QString results = folder.Path(QStringLiteral("road.txt"));
    QProcess client;
    // With no text to stop at, the client runs until it ends by itself or the 150 seconds are
    // over.
    const QString out =
        folder.Run(client, QString(),
                   {{QStringLiteral("QUORVEL_UI_DRIVER"), QStringLiteral(QUORVEL_UI_DRIVER_MODULE)},
                    {QStringLiteral("QUORVEL_UI_DRIVER_USER"), QString::fromLatin1(road.User)},
                    {QStringLiteral("QUORVEL_UI_DRIVER_PASSWORD"), passwords.value(QString::fromLatin1(road.User))},
                    {QStringLiteral("QUORVEL_UI_DRIVER_SITE"), QString::fromLatin1(road.Site)},
                    {QStringLiteral("QUORVEL_UI_DRIVER_SHOTS"), shots},
                    {QStringLiteral("QUORVEL_UI_DRIVER_RESULTS"), results}},
                   150000);
    const std::string context =
        "client output:\n" + out.right(6000).toStdString() + "\nscreenshots: " + shots.toStdString();

    QFile file(results);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << context;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty()) << context;
    const std::string walked = lines.join(u'\n').toStdString();
    // An expectation, not an assertion: when the walk broke off, the loop below still runs and
    // names the step at which it did.
    EXPECT_EQ(lines.last().toStdString(), "END") << "the road did not come to its end\n" << walked << "\n" << context;
    // One line per step, in the road's order: passed, or pending on work not done yet.
    for (int i = 0; i < Road.size(); ++i) {
        // The number is counted from one and padded to two digits: index 0 gives "01-log-on",
        // index 9 gives "10-rental-agreement". The result line and the screenshot carry this same
        // name.
        const QString step = QStringLiteral("%1-%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(Road[i]);
        ASSERT_LT(i, lines.size()) << step.toStdString() << " is not reported\n" << context;
        // The fields are name, verdict and detail. They are read with value(), so a line with
        // fewer fields gives empty texts and fails the comparison instead of reading past the end.
        const QStringList fields = lines[i].split(u'\t');
        ASSERT_EQ(fields.value(0).toStdString(), step.toStdString()) << walked;
        const QString verdict = fields.value(1);
        if (verdict.startsWith(QStringLiteral("pending: "))) {
            // Nine characters are skipped, the length of "pending: ", which leaves the reason.
            std::cout << "[ pending  ] " << road.Name << " " << step.toStdString() << ": "
                      << verdict.mid(9).toStdString() << "\n";
            continue;
        }
        EXPECT_EQ(verdict.toStdString(), "pass")
            << step.toStdString() << ": " << fields.value(2).toStdString() << "\n"
            << "screenshot: " << shots.toStdString() << "/" << step.toStdString() << ".png";
        // A failed step is reported once, above; its missing picture is not counted as a second
        // failure.
        if (verdict != QStringLiteral("pass"))
            continue;
        EXPECT_TRUE(QFile::exists(QDir(shots).filePath(step + QStringLiteral(".png"))))
            << step.toStdString() << " has no screenshot";
    }
    // The one line more is "END": 34 steps make 35 lines.
    EXPECT_EQ(lines.size(), Road.size() + 1) << "steps the test does not know:\n" << walked;
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit) << context;
}

// Both users walk on both backends, since the menus open to them differ. The last argument names
// each test after its case instead of its index.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClerkRoadTest,
    testing::Values(TRoadCase{"admin_SQLite", TSqlBackend::SQLite, "admin", "Head Office, HQ"},
                    TRoadCase{"branch_SQLite", TSqlBackend::SQLite, "branch", "Northam Branch, NTH"},
                    TRoadCase{"admin_PostgreSQL", TSqlBackend::PostgreSQL, "admin", "Head Office, HQ"},
                    TRoadCase{"branch_PostgreSQL", TSqlBackend::PostgreSQL, "branch", "Northam Branch, NTH"}),
    [](const testing::TestParamInfo<TRoadCase>& AInfo) { return std::string(AInfo.param.Name); });
