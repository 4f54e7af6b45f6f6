/*
 * Checks how a new workstation gets from a PIN to its application server, and how the client
 * replaces itself when the site requires a newer one. SitePinTest runs a real application server
 * on loopback that also answers the discovery requests; constructing TdmDBFuncs then finds the
 * address from the stored PIN or through the PIN form. ClientUpgradeTest builds on that fixture
 * and takes TfrmPinNo and TClientUpgrade through download, check, installation, start and
 * roll-back. The hooks for halting, starting a program and fetching belong to the whole process,
 * so each SetUp saves what it replaces and its TearDown puts it back.
 */
#include "ClientLogCapture.h"
#include "LocalHttpServer.h"
#include "TestDatabases.h"
#include "TestSqliteFile.h"

#include "AppServer/AppServer.h"
#include "ClientCommon/UdmDBFuncs.h"
#include "ClientCommon/UfrmPinNo.h"
#include "ClientCommon/uClientUpgrade.h"
#include "ClientCommon/uSecureHTTP.h"
#include "Common/uVCLApplication.h"
#include "middleware/mwConnectionPool.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwKey.h"
#include "ui/Dialogs.h"
#include "vcl/IniFiles.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QPushButton>
#include <QTimer>
#include <QFileInfo>
#include <QLabel>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <cstring>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <optional>

namespace {

// Thrown by the replaced Halt hook. It unwinds out of the code that wanted to end the process, so
// a test can expect it like any other exception.
struct THalted
{};

// A new workstation: program and user folders of its own, the discovery service and the
// application server on loopback.
class SitePinTest : public ::testing::Test
{
protected:
    // The steps depend on each other: the key file exists before the ini names it, the server runs
    // before its HTTP port can be written as the discovery address, and the PIN is read from the
    // database of the running server.
    void SetUp() override
    {
        QDir(m_dir.path()).mkdir(QStringLiteral("user"));
        const QString keyFile = m_dir.filePath(QStringLiteral("keys/quorvel.key"));
        m_key = TMWKey::GenerateFile(keyFile);
        for (const char* ini : {"QuorvelClient.ini", "quorvel.ini"})
            TIniFile(m_dir.filePath(QLatin1String(ini)))
                .WriteString("General", "OverrideUserIniFilePath", m_dir.filePath(QStringLiteral("user")));
        TIniFile(m_dir.filePath(QStringLiteral("QuorvelClient.ini"))).WriteString("AppSvr", "KeyFile", keyFile);
        TAppServerOptions o;
        // Port 0 lets the system choose a free port, so the tests ask the server for its ports and
        // never assume a number.
        o.Port = 0;
        o.HttpListen = true;
        o.DatabaseUrl = TestSqliteUrl(m_dir.filePath(QStringLiteral("server.db")));
        o.PasswordIterations = TestPasswordIterations;
        o.SyncCommits = TestSyncCommits;
        m_server = std::make_unique<TAppServer>(o, m_key);
        m_server->Init();
        m_server->Start();
        FarmURL(QStringLiteral("http://127.0.0.1:%1/").arg(m_server->HttpPort()));
        m_pin = QueryPin();
        QCoreApplication::setApplicationVersion(QStringLiteral("4.12.0.109"));
        m_previousHalt = TfrmPinNo::Halt;
        TfrmPinNo::Halt = [] { throw THalted(); };
    }
    void TearDown() override
    {
        // The hook and the application version outlive the fixture, so leaving them changed would
        // affect whichever test runs next in this process.
        TfrmPinNo::Halt = m_previousHalt;
        // A test whose form ended the process leaves no terminated application to the next.
        Application().Reset();
        QCoreApplication::setApplicationVersion(QString());
        m_server->Stop();
    }
    void FarmURL(const QString& AURL)
    {
        // Can be called again in mid-test: the address is looked up at the next discovery request,
        // which lets a test take the service down or bring it back.
        TIniFile(m_dir.filePath(QStringLiteral("quorvel.ini"))).WriteString("General", "OverrideFarmURL", AURL);
    }
    QString QueryPin()
    {
        // With no row, value(0) yields defaults and the PIN is empty, which the length check in
        // the stored PIN test would show.
        return RunOnServer(*m_server, QStringLiteral("SELECT pin_no FROM site_discovery"))
            .Rows.value(0)
            .value(0)
            .toString();
    }
    TIniFile UserIni() { return TIniFile(m_dir.filePath(QStringLiteral("user/quorvel.ini"))); }

    QTemporaryDir m_dir;
    TMWKey m_key;
    std::unique_ptr<TAppServer> m_server;
    QString m_pin;
    std::function<void()> m_previousHalt;
};

// Finds the PIN form once it runs in a real modal loop and hands it to AUser there.
void WhenThePinFormIsModal(QTimer& ADriver, std::function<void(TfrmPinNo&)> AUser)
{
    // The form is shown from inside the TdmDBFuncs constructor, which does not return until the
    // form closes. A timer started beforehand still fires in the form's own event loop and can act
    // as the user there.
    ADriver.setInterval(5);
    // The timer is captured by reference and AUser by value, so the caller has to keep the timer
    // alive but not the function.
    QObject::connect(&ADriver, &QTimer::timeout, [&ADriver, AUser] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<TfrmPinNo*>(w);
            if (form && form->isVisible() && form->IsModalRunning()) {
                // Stopped before the user part runs, because that part waits and so runs events
                // itself; a timer still ticking would enter this handler a second time.
                ADriver.stop();
                AUser(*form);
                return;
            }
        }
    });
    ADriver.start();
}

// The real form, in its own modal loop offscreen: when it is shown to ask for a PIN it stays
// up past its start-up timer until the user types a PIN and presses OK.
TEST_F(SitePinTest, RealFormAskingForAPinWaitsForTheUser)
{
    // Three different reasons for the form to ask: nothing stored, a PIN the directory does not
    // know, and a directory that does not answer with no earlier address to fall back on.
    struct TCase
    {
        const char* Name;
        QString StoredPin;
        QString FarmURL; // empty: the server's own discovery service
    };
    const QList<TCase> cases{
        {"no stored PIN", QString(), QString()},
        {"stored PIN unknown to the site directory", QStringLiteral("NOSUCHPIN"), QString()},
        {"site directory down and no earlier address", QStringLiteral("ANYPIN"), QStringLiteral("http://127.0.0.1:1/")},
    };
    const QString serverFarm = QStringLiteral("http://127.0.0.1:%1/").arg(m_server->HttpPort());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Also overwrites the PIN that the previous case stored when its entry succeeded.
        UserIni().WriteString("MAIN", "PIN_NO", c.StoredPin);
        FarmURL(c.FarmURL.isEmpty() ? serverFarm : c.FarmURL);
        // Shows real dialogs in a modal loop, unlike the scripted presenter of the other tests,
        // because the form's own timer is what is being tested.
        TQtDialogPresenter presenter;
        TDialogPresenterScope scope(presenter);
        bool seen = false, stillWaiting = false;
        // Has to be set up before db is constructed, since by the time the constructor returns the
        // form has come and gone.
        QTimer driver;
        WhenThePinFormIsModal(driver, [&](TfrmPinNo& form) {
            seen = true;
            // Well past the form's own start-up timer.
            QTest::qWait(3 * form.timProcess->interval());
            // Three intervals of the start-up timer have passed, so a form that closes itself on
            // that timer would no longer be waiting here.
            stillWaiting = form.isVisible() && form.IsModalRunning() && form.ModalResult() == mrNone;
            EXPECT_EQ(form.btnOK->text(), QStringLiteral("OK"));
            EXPECT_EQ(form.btnCancel->text(), QStringLiteral("Cancel"));
            EXPECT_TRUE(form.btnOK->isVisible());
            // In the third case this brings the directory back before OK is pressed, so the typed
            // PIN can be looked up. For the other two it changes nothing.
            FarmURL(serverFarm);
            // The field may hold the stored PIN, and typed keys would be added to it.
            form.edPinNo->clear();
            QTest::keyClicks(form.edPinNo, m_pin);
            QTest::mouseClick(form.btnOK, Qt::LeftButton);
        });
        TdmDBFuncs db(nullptr, m_dir.path());
        EXPECT_TRUE(seen);
        EXPECT_TRUE(stillWaiting) << "the form closed by itself";
        EXPECT_EQ(db.ServerAddress(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(db.ServerPort(), m_server->ListenPort());
        // The next case starts without an earlier good address.
        TIniFile programIni(m_dir.filePath(QStringLiteral("quorvel.ini")));
        programIni.DeleteKey("AppSvr", "SrvDemoHost");
        programIni.DeleteKey("AppSvr", "SrvDemoPort");
    }
}

TEST_F(SitePinTest, StoredPinBindsTheWorkstationWithoutShowingTheForm)
{
    // A wrong length would mean that the PIN was not read from the server properly, which makes
    // the checks below pointless.
    ASSERT_EQ(m_pin.size(), 10);
    UserIni().WriteString("MAIN", "PIN_NO", m_pin);
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    TClientLogCapture capture;
    TdmDBFuncs db(nullptr, m_dir.path());
    EXPECT_TRUE(presenter.Forms.isEmpty());
    EXPECT_EQ(db.ServerAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(db.ServerPort(), m_server->ListenPort());
    // The alternate address is the server's HTTP side, while ServerPort() is its listening port;
    // the discovery record supplies both.
    EXPECT_EQ(db.AlternateAddress(), QStringLiteral("http://127.0.0.1:%1/").arg(m_server->HttpPort()));
    db.ConnectSleep = [](int) {};
    EXPECT_TRUE(db.Connect());
    // The stored PIN must not show up in the log even though it was used for the lookup.
    for (const QString& line : capture.Lines())
        EXPECT_FALSE(line.contains(m_pin)) << line.toStdString();
}

TEST_F(SitePinTest, TypedPinIsSentInUpperCaseAndUnknownPinSaysSo)
{
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    // Called in place of a modal loop, so the whole dialogue runs in one go: OK with an empty
    // field, OK with an unknown PIN, then the right PIN typed in lower case and confirmed with
    // Return.
    presenter.OnForm = [&](TForm& form) {
        auto& pinForm = static_cast<TfrmPinNo&>(form);
        pinForm.acOKExecute(); // empty
        pinForm.edPinNo->setText(QStringLiteral("NOSUCHPIN"));
        pinForm.acOKExecute();
        pinForm.edPinNo->clear();
        QTest::keyClicks(pinForm.edPinNo, m_pin.toLower());
        EXPECT_EQ(pinForm.edPinNo->text(), m_pin) << "typed in upper case";
        EXPECT_EQ(pinForm.edPinNo->echoMode(), QLineEdit::Password);
        QTest::keyClick(pinForm.edPinNo, Qt::Key_Return);
        return mrNone;
    };
    TdmDBFuncs db(nullptr, m_dir.path());
    EXPECT_EQ(presenter.Forms, QStringList{QStringLiteral("frmPinNo")});
    // Two messages for three confirmations: the accepted PIN causes none.
    ASSERT_EQ(presenter.Messages.size(), 2);
    EXPECT_EQ(presenter.Messages[0].Text, QStringLiteral("Please enter your pin no"));
    EXPECT_EQ(presenter.Messages[1].Text, QStringLiteral("Invalid Pin"));
    EXPECT_EQ(db.ServerPort(), m_server->ListenPort());
    EXPECT_EQ(UserIni().ReadString("MAIN", "PIN_NO", ""), m_pin);
}

TEST_F(SitePinTest, CancellingThePinFormEndsTheProcess)
{
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    presenter.OnForm = [](TForm& form) {
        static_cast<TfrmPinNo&>(form).acCancel->trigger();
        return mrNone;
    };
    // The exception from the Halt hook comes out through the constructor, because the form is run
    // from inside it.
    EXPECT_THROW(TdmDBFuncs(nullptr, m_dir.path()), THalted);
}

TEST_F(SitePinTest, StoredPinWhileDiscoveryIsDownUsesTheLastGoodAddress)
{
    UserIni().WriteString("MAIN", "PIN_NO", m_pin);
    {
        // The first object exists just to store the address in the program ini. It is gone before
        // the service is taken down, so the second object can have the address from nowhere but
        // the file.
        TScriptedDialogPresenter presenter;
        TDialogPresenterScope scope(presenter);
        TdmDBFuncs first(nullptr, m_dir.path());
    }
    FarmURL(QStringLiteral("http://127.0.0.1:1/"));
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    TdmDBFuncs db(nullptr, m_dir.path());
    EXPECT_TRUE(presenter.Forms.isEmpty());
    EXPECT_EQ(db.ServerAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(db.ServerPort(), m_server->ListenPort());
}

TEST_F(SitePinTest, SiteNeedingAFirewallLogonShowsTheFormThatClosesOnSuccess)
{
    // The record leads to the real server's port, so the connection data stay valid, and adds the
    // firewall flag. The "null" minimum keeps a client upgrade from being pending as well.
    TLocalHttpServer farm([&](const TLocalHttpServer::Request&) {
        return TLocalHttpServer::Text(
            QStringLiteral(R"({"externalIp": "127.0.0.1", "port": %1, "watchguardAuthenticate": true,
            "watchguardUserName": "fw", "watchguardPassword": "pw", "minClientVersion": "null"})")
                .arg(m_server->ListenPort())
                .toUtf8());
    });
    TLocalHttpServer firewall([](const TLocalHttpServer::Request&) {
        TLocalHttpServer::Reply r;
        r.Status = 302;
        // The log-on is judged by success=1 in this redirect target.
        r.Headers.append(qMakePair(QByteArray("Location"), QByteArray("/wgcgi.cgi?success=1")));
        return r;
    });
    FarmURL(farm.Url());
    TIniFile(m_dir.filePath(QStringLiteral("quorvel.ini"))).WriteString("General", "FirewallAddress", firewall.Url());
    UserIni().WriteString("MAIN", "PIN_NO", QStringLiteral("FW1"));
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    // Takes the place of the modal loop by running events for up to 200 rounds of 5 ms, about a
    // second, and ends early once the form has set a result.
    presenter.OnForm = [](TForm& form) {
        // The form's show starts the pending actions on its timer.
        for (int i = 0; i < 200 && form.ModalResult() == mrNone; ++i)
            QTest::qWait(5);
        return mrNone;
    };
    TdmDBFuncs db(nullptr, m_dir.path());
    EXPECT_EQ(presenter.Forms, QStringList{QStringLiteral("frmPinNo")});
    EXPECT_EQ(firewall.Requests().size(), 1);
    EXPECT_EQ(db.ServerPort(), m_server->ListenPort());
}

TEST_F(SitePinTest, DiscoveryRefusesWrongCredentialsWhenTheServerHasThem)
{
    // Set after the server has started and still effective, so the server looks at these variables
    // when a request arrives.
    qputenv("QUORVEL_FARM_USER", "farm");
    qputenv("QUORVEL_FARM_PASSWORD", "s3cret");
    TServerSettings settings(5000, m_dir.path());
    // The program ini holds no credentials yet. The same object succeeds below once they are
    // written, so they are read at each load.
    EXPECT_EQ(settings.LoadByPin(m_pin), TServerSettings::lrRequestFailed);
    TIniFile(m_dir.filePath(QStringLiteral("quorvel.ini"))).WriteString("General", "FarmUserName", "farm");
    TIniFile(m_dir.filePath(QStringLiteral("quorvel.ini"))).WriteString("General", "FarmPassword", "s3cret");
    EXPECT_EQ(settings.LoadByPin(m_pin), TServerSettings::lrLoaded);
    EXPECT_EQ(settings.GetPort(), m_server->ListenPort());
    // The environment belongs to the process, so left in place it would make the servers of later
    // tests refuse their lookups. The checks above are EXPECTs, which carry on after a failure, so
    // this is still reached.
    qunsetenv("QUORVEL_FARM_USER");
    qunsetenv("QUORVEL_FARM_PASSWORD");
}

TEST_F(SitePinTest, PendingFilesAreDownloadedIntoTheProgramFolderAndRecorded)
{
    TLocalHttpServer files([](const TLocalHttpServer::Request& r) {
        if (r.Target == "/missing")
            return TLocalHttpServer::Text("no", 404);
        return TLocalHttpServer::Text("content of " + r.Target);
    });
    const QString base = files.Url();
    // A single arg() call fills each %1 with the base address. The five files cover the cases: a
    // plain name, a subfolder, a path leading out of the folder, an absolute path, and a download
    // answered with 404.
    TLocalHttpServer farm([&](const TLocalHttpServer::Request&) {
        return TLocalHttpServer::Text(
            QStringLiteral(R"({"externalIp": "127.0.0.1", "port": 1, "minClientVersion": "null",
            "files": [{"id": 1, "versionNo": 2, "filename": "a.dll", "fileLocation": "%1a"},
                      {"id": 2, "versionNo": 1, "filename": "sub/b.dat", "fileLocation": "%1b"},
                      {"id": 3, "versionNo": 1, "filename": "../escape.txt", "fileLocation": "%1c"},
                      {"id": 4, "versionNo": 1, "filename": "/tmp/absolute.txt", "fileLocation": "%1d"},
                      {"id": 5, "versionNo": 1, "filename": "gone.dat", "fileLocation": "%1missing"}]})")
                .arg(base)
                .toUtf8());
    });
    FarmURL(farm.Url());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    {
        TfrmPinNo form(nullptr, m_dir.path());
        ASSERT_EQ(form.Settings().LoadByPin(QStringLiteral("f1")), 0);
        ASSERT_TRUE(form.PendingActions());
        // Files alone are pending, because the "null" minimum asks for no new client.
        EXPECT_EQ(form.PendingFlags(), int(TfrmPinNo::paFilesToDownload));
        // Called directly because the form is never shown here, so its own timer does not start
        // the work.
        form.RunPendingActions();
        // Three of the five files did not arrive, yet the form ends with OK: a file that fails
        // does not hold up the start.
        EXPECT_EQ(form.ModalResult(), mrOk);
        EXPECT_EQ(form.StatusPanel0->text(), QStringLiteral("Updating Files Quorvel"));
    }
    QFile a(m_dir.filePath(QStringLiteral("a.dll")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "content of /a");
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("sub/b.dat"))));
    EXPECT_FALSE(QFile::exists(QDir(m_dir.path()).absoluteFilePath(QStringLiteral("../escape.txt"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/absolute.txt")));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("gone.dat"))));
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("files.csv"))));
    // A fresh object compares the same record with the files.csv just written, as the next start
    // of the client would.
    TServerSettings again(5000, m_dir.path());
    ASSERT_EQ(again.LoadByPin(QStringLiteral("f1")), 0);
    // The files that arrived count as installed; the refused and the missing stay pending.
    auto pending = again.GetPendingFiles();
    QList<int> ids;
    for (pending->Table().First(); !pending->Table().Eof(); pending->Table().Next())
        ids.append(pending->ID());
    EXPECT_EQ(ids, (QList<int>{3, 4, 5}));
    QDir::setCurrent(previous);
}

// A real executable of this platform to serve as the new client.
QByteArray PlatformExecutable()
{
    // Gives an empty array when the file cannot be read. The tests that serve it as the new client
    // assert that it is not empty, since otherwise they would be testing an empty download.
    QFile file(QStringLiteral("/bin/true"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Sha256(const QByteArray& AData)
{
    return QString::fromLatin1(QCryptographicHash::hash(AData, QCryptographicHash::Sha256).toHex());
}

// A publisher's key pair: "ED25519" or "RSA".
class TPublisherKey
{
public:
    // EVP_PKEY_Q_keygen takes variable arguments that depend on the type: RSA expects the number
    // of bits as a size_t, so the cast is needed, while Ed25519 takes none. A failure leaves a
    // null key, which Valid() reports.
    explicit TPublisherKey(const char* AType)
        : m_key(std::strcmp(AType, "RSA") == 0 ? EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048))
                                               : EVP_PKEY_Q_keygen(nullptr, nullptr, AType))
    {}
    ~TPublisherKey() { EVP_PKEY_free(m_key); }
    // A copy would free the same key a second time.
    TPublisherKey(const TPublisherKey&) = delete;
    TPublisherKey& operator=(const TPublisherKey&) = delete;

    bool Valid() const { return m_key != nullptr; }
    QByteArray PublicPem() const
    {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, m_key);
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        // The data pointer refers to memory owned by the BIO, so the bytes are copied before it is
        // freed.
        QByteArray pem(data, int(size));
        BIO_free(bio);
        return pem;
    }
    // The base64 signature of AData as the publisher makes it.
    QString Sign(const QByteArray& AData) const
    {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        const int type = EVP_PKEY_get_id(m_key);
        size_t size = 0;
        QByteArray signature;
        // Ed25519 signs the message itself and must be given no digest, while RSA signs a SHA-256
        // of it. The first EVP_DigestSign call has no buffer and just asks how much room the
        // signature needs.
        if (EVP_DigestSignInit(context, nullptr, type == EVP_PKEY_ED25519 ? nullptr : EVP_sha256(), nullptr, m_key) == 1
            && EVP_DigestSign(context, nullptr, &size, reinterpret_cast<const unsigned char*>(AData.constData()),
                              size_t(AData.size()))
                   == 1) {
            signature.resize(qsizetype(size));
            if (EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                               reinterpret_cast<const unsigned char*>(AData.constData()), size_t(AData.size()))
                != 1)
                signature.clear();
            signature.resize(qsizetype(size));
        }
        EVP_MD_CTX_free(context);
        return QString::fromLatin1(signature.toBase64());
    }

private:
    EVP_PKEY* m_key;
};

// A site that requires a newer client, its download on loopback, and the running client's
// file in the program folder. The site names https addresses; the test's fetch takes them
// from the loopback server over plain http.
class ClientUpgradeTest : public SitePinTest
{
protected:
    void SetUp() override
    {
        // The base part comes first because it creates the folder, the ini files and the server
        // that the rest builds on.
        SitePinTest::SetUp();
        // The form is not told which program it belongs to, so the file to be replaced carries the
        // name of the running test executable.
        m_program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QFile old(m_dir.filePath(m_program));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // A short text that cannot be mistaken for the new client, so one read of the file tells
        // which of the two is installed.
        old.write("old client");
        m_previousStart = TfrmPinNo::StartProgram;
        // Records the path and answers with m_startWorks, so no process is started and a test can
        // choose a failing start.
        TfrmPinNo::StartProgram = [this](const QString& p) {
            m_started.append(p);
            return m_startWorks;
        };
        m_previousFetch = TClientUpgrade::Fetch();
        TClientUpgrade::Fetch() = [this](const QString& AURL, QIODevice* ATarget, int ATimeOut) {
            // The address is recorded before it is rewritten, so m_fetched shows what the upgrade
            // code asked for and stays empty when it refused beforehand.
            m_fetched.append(AURL);
            TSecureHTTP http;
            http.SetTimeOut(ATimeOut);
            http.GetToStream(QString(AURL).replace(QStringLiteral("https://"), QStringLiteral("http://")), ATarget);
        };
    }
    void TearDown() override
    {
        TClientUpgrade::Fetch() = m_previousFetch;
        TfrmPinNo::StartProgram = m_previousStart;
        SitePinTest::TearDown();
    }
    static QString Https(const QString& AURL)
    {
        return QString(AURL).replace(QStringLiteral("http://"), QStringLiteral("https://"));
    }
    // The site's record: a minimum above this client and where its download is.
    void Site(const QString& AURL, const QString& AHash = QString(), const QString& ASignature = QString())
    {
        // The handler keeps its own copies because it outlives this call. Replacing the server
        // gives it a new address, so the ini has to be written again afterwards.
        m_farm.emplace([this, AURL, AHash, ASignature](const TLocalHttpServer::Request&) {
            return TLocalHttpServer::Text(
                QStringLiteral(R"({"minClientVersion": "4.12.0.110", "clientVersionURL": "%1", )"
                               R"("clientVersionSha256": "%2", "clientVersionSignature": "%3"})")
                    .arg(AURL, AHash, ASignature)
                    .toUtf8());
        });
        FarmURL(m_farm->Url());
    }
    // The publisher's public key as the client ships it, by default beside the program.
    void ShipPublicKey(const TPublisherKey& AKey, const QString& AFile = QStringLiteral("quorvel-upgrade.pem"))
    {
        // The key may be wanted in a subfolder such as keys, which has to exist before the file
        // can be created.
        QDir().mkpath(QFileInfo(m_dir.filePath(AFile)).absolutePath());
        QFile pem(m_dir.filePath(AFile));
        // A failed ASSERT in a helper leaves just the helper, so the calling test would go on
        // without a key file.
        ASSERT_TRUE(pem.open(QIODevice::WriteOnly | QIODevice::Truncate));
        pem.write(AKey.PublicPem());
    }
    // Upgrades to the executable served by a loopback server; whether it was installed.
    bool Upgrade(const QByteArray& AExecutable)
    {
        TLocalHttpServer download(
            [&](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text(AExecutable); });
        // The site names a hash and no signature, which is enough for an upgrade. The download
        // server lives until the end of this function, by when the upgrade is over.
        Site(Https(download.Url(QStringLiteral("client"))), Sha256(AExecutable));
        TfrmPinNo form(nullptr, m_dir.path());
        return form.Settings().LoadByPin(QStringLiteral("u1")) == 0 && form.UpgradeClient();
    }
    QByteArray Program(const QString& APrefix = QString()) const
    {
        QFile file(m_dir.filePath(APrefix + m_program));
        // The marker text tells a file that is not there from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The marker file stands beside the program from the installation on, while it is still open
    // whether the new client can connect.
    bool Marked() const { return QFile::exists(m_dir.filePath(m_program + QStringLiteral(".upgrade"))); }
    // A new object at each call, like a new start of the client: whatever has to be known from one
    // start to the next must come from the files.
    TClientUpgrade Upgrader() const { return TClientUpgrade(m_dir.path() + u'/', m_program, 5000); }

    QString m_program;
    std::optional<TLocalHttpServer> m_farm;
    QStringList m_started;
    QStringList m_fetched;
    bool m_startWorks = true;
    std::function<bool(const QString&)> m_previousStart;
    TClientUpgrade::TFetch m_previousFetch;
};

// Follows a good upgrade to its end: the new client under the program's name, the replaced one
// under the prefix Old, no download left under the prefix New, and the marker set.
TEST_F(ClientUpgradeTest, ACheckedDownloadReplacesTheProgramAndStartsIt)
{
    const QByteArray executable = PlatformExecutable();
    ASSERT_FALSE(executable.isEmpty());
    TLocalHttpServer download([&](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text(executable); });
    // The hash as the site writes it, in any case.
    Site(Https(download.Url(QStringLiteral("client"))), Sha256(executable).toUpper());
    TfrmPinNo form(nullptr, m_dir.path());
    ASSERT_EQ(form.Settings().LoadByPin(QStringLiteral("u1")), 0);
    ASSERT_TRUE(form.PendingActions());
    EXPECT_EQ(form.PendingFlags(), int(TfrmPinNo::paClientUpdate));
    EXPECT_TRUE(form.UpgradeClient());
    EXPECT_EQ(m_started, QStringList{m_dir.filePath(m_program)});
    EXPECT_EQ(Program(), executable);
    // The download arrives as plain bytes without permissions, so the upgrade has to make the file
    // executable itself.
    EXPECT_TRUE(QFileInfo(m_dir.filePath(m_program)).isExecutable());
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("New") + m_program)));
    EXPECT_EQ(Program(QStringLiteral("Old")), "old client") << "kept until the new client has connected";
    EXPECT_TRUE(Marked());
}

TEST_F(ClientUpgradeTest, ARefusedDownloadLeavesTheClientAsItWas)
{
    const QByteArray executable = PlatformExecutable();
    ASSERT_FALSE(executable.isEmpty());
    QByteArray otherMachine = executable;
    // Changes the machine type in the ELF header. The hash of this row is taken from the changed
    // bytes and therefore matches, so the refusal has to come from looking at the header; the same
    // goes for the object file below.
    otherMachine[18] = char(otherMachine[18] ^ 0x7f); // e_machine
    QByteArray object = executable;
    object[16] = 1; // e_type ET_REL
    const TPublisherKey publisher("ED25519");
    const TPublisherKey stranger("ED25519");
    ASSERT_TRUE(publisher.Valid() && stranger.Valid());
    struct Case
    {
        const char* Name;
        QByteArray Body;
        int Status;
        QString Hash;
        // The members with defaults come after those that each row gives, so a short row means an
        // https address, no signature, a shipped key and no particular reason to look for.
        bool PlainHttp = false;
        QString Signature;
        bool KeyShipped = true;
        const char* Reason = nullptr; // what the log names, when the row checks it
    };
    // The last row matters most for the order of trust: a matching hash does not make up for a
    // signature that fails. A hash alone is accepted, but a signature that is given must hold.
    const Case cases[] = {
        {"empty", "", 200, QString()},
        {"an error page", "<html>not found</html>", 404, QString()},
        {"not an executable", "new client", 200, Sha256("new client")},
        {"an executable of another machine", otherMachine, 200, Sha256(otherMachine)},
        {"an object file", object, 200, Sha256(object)},
        {"the wrong hash", executable, 200, Sha256("something else")},
        {"no hash or signature named by the site", executable, 200, QString(), false, QString(), true,
         "no SHA-256 and no signature"},
        {"an http address", executable, 200, Sha256(executable), true},
        {"the signature of another file", executable, 200, QString(), false, publisher.Sign("something else"), true,
         "not the publisher's"},
        {"a signature by another key", executable, 200, QString(), false, stranger.Sign(executable), true,
         "not the publisher's"},
        {"a signature that is not base64", executable, 200, QString(), false, QStringLiteral("**not base64**"), true,
         "not base64"},
        {"a good signature but no public key shipped", executable, 200, QString(), false, publisher.Sign(executable),
         false, "no public key"},
        {"the right hash and a bad signature", executable, 200, Sha256(executable), false, stranger.Sign(executable),
         true, "not the publisher's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TClientLogCapture capture;
        TLocalHttpServer download(
            [&](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text(c.Body, c.Status); });
        const QString url = download.Url(QStringLiteral("client"));
        Site(c.PlainHttp ? url : Https(url), c.Hash, c.Signature);
        // Decided afresh for each row, because the folder is shared and a key file left by an
        // earlier row would still be there.
        if (c.KeyShipped)
            ShipPublicKey(publisher);
        else
            QFile::remove(m_dir.filePath(QStringLiteral("quorvel-upgrade.pem")));
        m_started.clear();
        m_fetched.clear();
        TfrmPinNo form(nullptr, m_dir.path());
        ASSERT_EQ(form.Settings().LoadByPin(QStringLiteral("u1")), 0);
        EXPECT_FALSE(form.UpgradeClient());
        EXPECT_TRUE(m_started.isEmpty());
        EXPECT_EQ(Program(), "old client") << "the current client carries on";
        EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("New") + m_program)));
        EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("Old") + m_program)));
        EXPECT_FALSE(Marked());
        EXPECT_FALSE(capture.Messages("ERROR").isEmpty()) << "the refusal is logged";
        if (c.PlainHttp) {
            // The address is judged before any request is made, so a plain http download never
            // starts.
            EXPECT_TRUE(m_fetched.isEmpty()) << "nothing is fetched over http";
            EXPECT_FALSE(capture.Messages("ERROR").filter(QStringLiteral("not an https address")).isEmpty());
        }
        // Exactly one error line names the reason, so the row was refused for the cause it was
        // written for and not for another.
        if (c.Reason)
            EXPECT_EQ(capture.Messages("ERROR").filter(QString::fromLatin1(c.Reason)).size(), 1)
                << capture.Messages("ERROR").join(u'|').toStdString();
    }
}

// A download the site names by its publisher's signature alone (or with its hash) is installed
// when the signature holds against the public key the client ships with, an Ed25519 or an RSA key,
// beside the program or where the program's ini names it ([Upgrade] PublicKeyFile).
TEST_F(ClientUpgradeTest, ADownloadSignedByThePublisherReplacesTheProgram)
{
    const QByteArray executable = PlatformExecutable();
    ASSERT_FALSE(executable.isEmpty());
    const struct
    {
        const char* Name;
        const char* KeyType;
        bool WithHash;
        const char* KeySetting; // nullptr: the default file beside the program
    } cases[] = {{"Ed25519, no hash", "ED25519", false, nullptr},
                 {"RSA, no hash, the key where the ini names it", "RSA", false, "keys/publisher.pem"},
                 {"Ed25519 and the hash", "ED25519", true, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one folder, and a successful case leaves the new client and its marker
        // behind. Both are undone here, or the next case would find its result already in place.
        QFile old(m_dir.filePath(m_program));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("old client");
        old.close();
        QFile::remove(m_dir.filePath(m_program + QStringLiteral(".upgrade")));
        const TPublisherKey publisher(c.KeyType);
        ASSERT_TRUE(publisher.Valid());
        TIniFile programIni(m_dir.filePath(QStringLiteral("QuorvelClient.ini")));
        // With the default key file gone, the RSA case can succeed only through the file that the
        // ini names.
        QFile::remove(m_dir.filePath(QStringLiteral("quorvel-upgrade.pem")));
        if (c.KeySetting) {
            // The path is relative and the current folder is not the program folder in this test,
            // so the setting is resolved against the program folder, where ShipPublicKey puts the
            // file.
            programIni.WriteString(QStringLiteral("Upgrade"), QStringLiteral("PublicKeyFile"),
                                   QString::fromLatin1(c.KeySetting));
            ShipPublicKey(publisher, QString::fromLatin1(c.KeySetting));
        } else {
            // Removes what the case before wrote, so the last case looks beside the program again.
            programIni.DeleteKey(QStringLiteral("Upgrade"), QStringLiteral("PublicKeyFile"));
            ShipPublicKey(publisher);
        }
        m_started.clear();
        TLocalHttpServer download([&](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text(executable); });
        Site(Https(download.Url(QStringLiteral("client"))), c.WithHash ? Sha256(executable) : QString(),
             publisher.Sign(executable));
        TfrmPinNo form(nullptr, m_dir.path());
        ASSERT_EQ(form.Settings().LoadByPin(QStringLiteral("u1")), 0);
        EXPECT_TRUE(form.UpgradeClient());
        EXPECT_EQ(m_started, QStringList{m_dir.filePath(m_program)});
        EXPECT_EQ(Program(), executable);
        EXPECT_EQ(Program(QStringLiteral("Old")), "old client") << "kept until the new client has connected";
        EXPECT_TRUE(Marked());
    }
}

TEST_F(ClientUpgradeTest, ANewClientThatDoesNotStartIsRolledBack)
{
    const QByteArray executable = PlatformExecutable();
    ASSERT_FALSE(executable.isEmpty());
    // The download passes its checks and is installed; the failure comes when the new client is to
    // be started. The old client then has to be back under its name with no copy and no marker
    // left.
    m_startWorks = false;
    EXPECT_FALSE(Upgrade(executable));
    // One entry for the new client. A second would mean that the restored old client had been
    // started as well.
    EXPECT_EQ(m_started.size(), 1);
    EXPECT_EQ(Program(), "old client");
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("Old") + m_program)));
    EXPECT_FALSE(Marked());
}

TEST_F(ClientUpgradeTest, UpgradeThatDoesNotArriveChangesNothing)
{
    // The address is https and a hash is given, so nothing stops the upgrade before the download.
    // Port 1 on loopback is expected to refuse the connection.
    Site(QStringLiteral("https://127.0.0.1:1/x"), Sha256(PlatformExecutable()));
    TfrmPinNo form(nullptr, m_dir.path());
    ASSERT_EQ(form.Settings().LoadByPin(QStringLiteral("u1")), 0);
    EXPECT_FALSE(form.UpgradeClient());
    // The fetch was tried, so the failure lies in the transfer and not in an earlier refusal.
    EXPECT_EQ(m_fetched.size(), 1);
    EXPECT_EQ(Program(), "old client");
    EXPECT_FALSE(Marked());
}

// The new client's first start is its chance to connect. One that never connected is replaced
// by the old copy at the start after; one that did keeps its place, and the old copy stays
// until the next good upgrade.
TEST_F(ClientUpgradeTest, AnUpgradedClientThatNeverConnectsIsRolledBackAtTheNextStart)
{
    const QByteArray executable = PlatformExecutable();
    ASSERT_FALSE(executable.isEmpty());
    const struct
    {
        const char* Name;
        bool Connects;
        bool RolledBack;
        const char* Program; // nullptr: the new client
    } cases[] = {{"never connects", false, true, "old client"}, {"connects once", true, false, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case upgrades from the old client again, so the program left by the case before is
        // overwritten.
        QFile old(m_dir.filePath(m_program));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("old client");
        old.close();
        ASSERT_TRUE(Upgrade(executable));

        // The first call after an upgrade must not roll back although nothing is proven yet, or
        // the new client would never get the chance to connect. The second call, at the next
        // start, is the one that decides.
        EXPECT_FALSE(Upgrader().RollBackUnproven()) << "the new client's own first start";
        EXPECT_EQ(Program(), executable);
        if (c.Connects)
            Upgrader().UpgradeProven();
        // Opened just before the deciding start, so an error counted below belongs to that start.
        TClientLogCapture capture;
        EXPECT_EQ(Upgrader().RollBackUnproven(), c.RolledBack) << "the next start";
        EXPECT_EQ(Program(), c.Program ? QByteArray(c.Program) : executable);
        EXPECT_EQ(capture.Messages("ERROR").filter(QStringLiteral("never connected")).size(), c.RolledBack ? 1 : 0);
        EXPECT_FALSE(Marked());
        // Rolling back moves the old copy to the program's name again, so it is gone from here; a
        // proven upgrade keeps it.
        EXPECT_EQ(Program(QStringLiteral("Old")), c.RolledBack ? QByteArray("<missing>") : QByteArray("old client"));
        // With the marker gone a further start changes nothing, even in the second case, where an
        // old copy is still lying there.
        EXPECT_FALSE(Upgrader().RollBackUnproven()) << "a later start";
        EXPECT_EQ(Program(), c.Program ? QByteArray(c.Program) : executable);
    }
    // The next good upgrade replaces the old copy with the client it replaces.
    const QByteArray next = executable + QByteArray("\0next", 5);
    // Works from the state the last case left, with the new client installed. The five added bytes
    // include a leading zero, hence the explicit length; they follow the executable's own
    // contents, so its header stays valid while the file can be told from the one it replaces.
    ASSERT_TRUE(Upgrade(next));
    EXPECT_EQ(Program(), next);
    EXPECT_EQ(Program(QStringLiteral("Old")), executable);
}

TEST_F(SitePinTest, AMinimumThatIsNoVersionDoesNotStopTheStartUp)
{
    // The minimum has two parts instead of four, so it cannot be compared with the client's
    // version and must lead neither to an upgrade nor to an exception.
    TLocalHttpServer farm([&](const TLocalHttpServer::Request&) {
        return TLocalHttpServer::Text(
            QStringLiteral(R"({"externalIp": "127.0.0.1", "port": %1, "minClientVersion": "4.12"})")
                .arg(m_server->ListenPort())
                .toUtf8());
    });
    FarmURL(farm.Url());
    UserIni().WriteString("MAIN", "PIN_NO", QStringLiteral("V1"));
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    // Held in an optional so that the construction can run inside the no-throw check and the
    // object can still be used after it.
    std::optional<TdmDBFuncs> db;
    EXPECT_NO_THROW(db.emplace(nullptr, m_dir.path()));
    ASSERT_TRUE(db.has_value());
    EXPECT_TRUE(presenter.Forms.isEmpty()) << "nothing to install: the form is not shown";
    EXPECT_EQ(db->ServerPort(), m_server->ListenPort());
}

} // namespace
