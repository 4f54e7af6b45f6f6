/*
 * Drives the FTP client against a real FTP server on the loopback address and judges the outcome
 * from both ends: the error text the client raises, and the files and command log the server is
 * left with. The fixture gives a test its own server and a temporary folder holding one small CSV
 * file. Several tests go through UploadFileToFTP, which does a whole upload in one call. Another
 * drives a client object step by step, so that its connection state and working directory can be
 * checked between calls.
 */
#include "ClientCommon/qmIndyFTP.h"
#include "LocalFtpServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString User = TLocalFtpServer::User;
const QString Secret = TLocalFtpServer::Secret;

bool WriteFile(const QString& APath, const QByteArray& AData)
{
    QFile f(APath);
    return f.open(QIODevice::WriteOnly) && f.write(AData) == AData.size();
}

// A file that cannot be opened reads as a marker instead of as empty data, so an upload that never
// arrived cannot compare equal to an empty file.
QByteArray ReadFile(const QString& APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Makes DoDownload reachable; nothing else of the client calls it.
class TDownloadingFTP : public TqmIndyFTP
{
public:
    using TqmIndyFTP::DoDownload;
};

// GoogleTest builds a new fixture object per test, so the server, its folder and the local file
// start fresh and nothing one test uploads is seen by the next.
class FtpUploadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The skip returns from SetUp before a server is made, and GoogleTest then leaves the test
        // body out.
        if (!TLocalFtpServer::Available())
            GTEST_SKIP() << "python3-pyftpdlib is not installed (scripts/setup.sh installs it)";
        m_server = std::make_unique<TLocalFtpServer>();
        // The port stays 0 when the server did not report one. A fatal failure here also keeps the
        // test body from running without a server.
        ASSERT_GT(m_server->Port(), 0) << "the FTP server did not start";
        m_local = m_dir.filePath(QStringLiteral("DAYBOOK.csv"));
        ASSERT_TRUE(WriteFile(m_local, "NOMINAL,AMOUNT\r\n4000,12.50\r\n"));
    }
    // Runs the action and gives back its message. When nothing is thrown it returns a marker text,
    // so a test expecting an error fails with a readable value. Exceptions of other types pass
    // through to GoogleTest.
    QString ErrorOf(const std::function<void()>& AAction)
    {
        try {
            AAction();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("<no exception>");
    }

    std::unique_ptr<TLocalFtpServer> m_server;
    QTemporaryDir m_dir;
    QString m_local;
    const QString Host = QStringLiteral("127.0.0.1");
};

TEST_F(FtpUploadTest, RenameAfterUploadStoresUnderTheFilesOwnNameFirst)
{
    UploadFileToFTP(m_local, QStringLiteral("export_0017.csv"), Host, User, Secret, true, QStringLiteral("in"),
                    m_server->Port());
    EXPECT_EQ(ReadFile(m_server->Path(QStringLiteral("in/export_0017.csv"))), ReadFile(m_local));
    EXPECT_FALSE(QFile::exists(m_server->Path(QStringLiteral("in/DAYBOOK.csv"))));
    // Waiting for the rename command is enough for both lookups: the log is in order, so an upload
    // that came before it is in the text as well.
    const QString log = m_server->Log(QStringLiteral("RNTO "));
    const qsizetype stored = log.indexOf(QLatin1String("STOR ") + m_server->Path(QStringLiteral("in/DAYBOOK.csv")));
    const qsizetype renamed =
        log.indexOf(QLatin1String("RNTO ") + m_server->Path(QStringLiteral("in/export_0017.csv")));
    // indexOf gives -1 for a missing command, so this check is needed by itself: with stored at
    // -1, a rename found anywhere would satisfy the comparison below.
    EXPECT_GE(stored, 0) << qPrintable(log);
    EXPECT_GT(renamed, stored) << qPrintable(log);
}

TEST_F(FtpUploadTest, AStraightUploadReplacesTheRemoteFile)
{
    // The old file holds 500 bytes and the upload 28, so appending, or overwriting without cutting
    // the rest off, would show in the comparison.
    ASSERT_TRUE(WriteFile(m_server->Path(QStringLiteral("in/export.csv")), QByteArray(500, 'x')));
    UploadFileToFTP(m_local, QStringLiteral("export.csv"), Host, User, Secret, false, QStringLiteral("in"),
                    m_server->Port());
    EXPECT_EQ(ReadFile(m_server->Path(QStringLiteral("in/export.csv"))), ReadFile(m_local));

    // No remote directory: the log-on folder.
    UploadFileToFTP(m_local, QStringLiteral("top.csv"), Host, User, Secret, false, QString(), m_server->Port());
    EXPECT_EQ(ReadFile(m_server->Path(QStringLiteral("top.csv"))), ReadFile(m_local));
}

TEST_F(FtpUploadTest, EveryFailureNamesTheHostOrFileAndNeverThePassword)
{
    // Takes the port of a server that is destroyed at the end of the block, which leaves a port
    // number nobody is expected to listen on.
    int closedPort = 0;
    {
        TLocalFtpServer gone;
        closedPort = gone.Port();
    }
    const QString missing = m_dir.filePath(QStringLiteral("missing.csv"));
    struct Case
    {
        const char* Name;
        std::function<void()> Action;
        // Compared as the beginning of the message, because some cases end in error text that
        // comes from the network or the server.
        QString Expected;
    } cases[] = {
        // Checked before any connection: the port is closed.
        {"missing local file",
         [&] { UploadFileToFTP(missing, QStringLiteral("x.csv"), Host, User, Secret, false, QString(), closedPort); },
         missing + QStringLiteral(" file not found")},
        {"wrong password",
         [&] {
             // The wrong password contains the real one, so a message that echoed the password
             // tried would also fail the check for the secret below.
             UploadFileToFTP(m_local, QStringLiteral("x.csv"), Host, User, QStringLiteral("not-") + Secret, false,
                             QString(), m_server->Port());
         },
         QStringLiteral("Error connecting to host \"127.0.0.1\" : ")},
        {"no such remote directory",
         [&] {
             UploadFileToFTP(m_local, QStringLiteral("x.csv"), Host, User, Secret, false, QStringLiteral("nosuch"),
                             m_server->Port());
         },
         QStringLiteral("Error connecting to host \"127.0.0.1\" : Invalid Remote Directory: nosuch")},
        {"nobody listening",
         [&] { UploadFileToFTP(m_local, QStringLiteral("x.csv"), Host, User, Secret, false, QString(), closedPort); },
         QStringLiteral("Error connecting to host \"127.0.0.1\" : ")},
        {"a remote name carrying a command",
         [&] {
             // Sent as it stands, the line break would end the command and the server would read
             // the rest as a second one, deleting keep.csv.
             UploadFileToFTP(m_local, QStringLiteral("x.csv\r\nDELE keep.csv"), Host, User, Secret, false, QString(),
                             m_server->Port());
         },
         QStringLiteral("Invalid name for the FTP server")},
    };
    // The file has to be there before the cases run, or its presence afterwards would prove
    // nothing about the embedded command.
    ASSERT_TRUE(WriteFile(m_server->Path(QStringLiteral("keep.csv")), "keep"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString message = ErrorOf(c.Action);
        EXPECT_TRUE(message.startsWith(c.Expected)) << qPrintable(message);
        EXPECT_FALSE(message.contains(Secret)) << qPrintable(message);
    }
    EXPECT_TRUE(QFile::exists(m_server->Path(QStringLiteral("keep.csv"))));
    // Checked once after the loop: the cases use x.csv as the remote name, so a file here means
    // one of them stored something despite its error.
    EXPECT_FALSE(QFile::exists(m_server->Path(QStringLiteral("x.csv"))));
}

TEST_F(FtpUploadTest, TheClientChecksItsPreconditionsAndKeepsItsDirectory)
{
    TDownloadingFTP ftp;
    EXPECT_FALSE(ftp.Connected());
    // Without a connection the change is answered with false; with one, a directory that does not
    // exist raises an exception, as checked further down.
    EXPECT_FALSE(ftp.ChangeDirectory(QStringLiteral("in")));
    // The local file is missing too, so the message shows that the connection is checked before
    // the file.
    EXPECT_EQ(ErrorOf([&] { ftp.Upload(m_dir.filePath(QStringLiteral("missing.csv")), QString()); }),
              QStringLiteral("Please first connect to the FTP site"));

    ASSERT_TRUE(ftp.Connect(Host, m_server->Port(), User, Secret, QString()));
    EXPECT_TRUE(ftp.ChangeDirectory(QString()));
    EXPECT_EQ(ErrorOf([&] { ftp.Upload(m_dir.filePath(QStringLiteral("missing.csv")), QString()); }),
              QStringLiteral("Local file not found: ") + m_dir.filePath(QStringLiteral("missing.csv")));
    EXPECT_THROW(ftp.ChangeDirectory(QStringLiteral("nosuch")), EqmFTPInvalidRemoteDirectory);
    // The relative name resolves only from the log-on folder, which shows that the failed change
    // before it did not move the working directory.
    EXPECT_TRUE(ftp.ChangeDirectory(QStringLiteral("in")));
    // An empty remote name is the local file's own name, in the working directory.
    EXPECT_TRUE(ftp.Upload(m_local, QString()));
    EXPECT_EQ(ReadFile(m_server->Path(QStringLiteral("in/DAYBOOK.csv"))), ReadFile(m_local));
    // Both names are relative to the working directory, so the file stays in the folder "in".
    EXPECT_TRUE(ftp.Rename(QStringLiteral("DAYBOOK.csv"), QStringLiteral("done.csv")));
    EXPECT_TRUE(QFile::exists(m_server->Path(QStringLiteral("in/done.csv"))));

    // A download never overwrites, and a failed one leaves no file.
    const QString fetched = m_dir.filePath(QStringLiteral("fetched.csv"));
    EXPECT_TRUE(ftp.DoDownload(QStringLiteral("done.csv"), fetched));
    EXPECT_EQ(ReadFile(fetched), ReadFile(m_local));
    // Different content under the same name makes an overwrite visible; with the downloaded
    // content still there, the comparison below could not tell.
    ASSERT_TRUE(WriteFile(fetched, "mine"));
    EXPECT_THROW(ftp.DoDownload(QStringLiteral("done.csv"), fetched), EqmFTP);
    EXPECT_EQ(ReadFile(fetched), QByteArray("mine"));
    const QString none = m_dir.filePath(QStringLiteral("none.csv"));
    EXPECT_THROW(ftp.DoDownload(QStringLiteral("nosuch.csv"), none), EqmFTP);
    EXPECT_FALSE(QFile::exists(none));

    ftp.Disconnect();
    EXPECT_FALSE(ftp.Connected());
    EXPECT_FALSE(ftp.ChangeDirectory(QStringLiteral("in")));
}

// The server's certificate comes from no authority the client knows, so the upload has to end
// during the TLS negotiation, before the log-on.
TEST_F(FtpUploadTest, AServerOfferingTlsGetsTlsAndAnUntrustedCertificateIsRefused)
{
    TLocalFtpServer tls(true);
    ASSERT_GT(tls.Port(), 0);
    const QString message = ErrorOf(
        [&] { UploadFileToFTP(m_local, QStringLiteral("x.csv"), Host, User, Secret, false, QString(), tls.Port()); });
    EXPECT_TRUE(message.startsWith(QLatin1String("Error connecting to host \"127.0.0.1\" : "))) << qPrintable(message);
    // Tells a refused certificate from other connection failures, which begin with the same text.
    EXPECT_TRUE(message.contains(QLatin1String("certificate"), Qt::CaseInsensitive)) << qPrintable(message);
    // The credentials never reached a connection whose peer was not proved.
    const QString log = tls.Log(QStringLiteral("session closed"));
    // A missing line means something only once the session is over, which is why the log is read
    // up to its closing entry first.
    EXPECT_FALSE(log.contains(QLatin1String("logged in"))) << qPrintable(log);
    EXPECT_FALSE(QFile::exists(tls.Path(QStringLiteral("x.csv"))));
}

} // namespace
