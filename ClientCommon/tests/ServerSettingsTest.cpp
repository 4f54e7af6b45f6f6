/*
 * Checks how TServerSettings fetches a site record by PIN, falls back to the last good address,
 * decides on client and file updates, and how TWatchguard logs on to the firewall with those
 * settings. A loopback server answers real HTTP requests with the current value of reply, while
 * ini files in a temporary folder supply addresses, credentials and switches. Results are read
 * back from the getters, the recorded requests, the ini files and the captured log. A
 * TServerSettings object keeps its fields between loads, so some tests reuse one on purpose and
 * others build a new one for each case.
 */
#include "ClientLogCapture.h"
#include "LocalHttpServer.h"

#include "ClientCommon/uServerSettings.h"
#include "ClientCommon/uWatchguard.h"

#include "vcl/Exceptions.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwKey.h"
#include "vcl/IniFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The answer served unless a test replaces reply. Its minimum version equals the client version
// set in SetUp, so it asks for no upgrade, and it lists two files.
const QByteArray FullRecord = R"({"id": 7, "shortName": "NORTH", "externalIp": "10.1.2.3", "port": 3010,
  "appServerVersion": "4.12.0.100", "minClientVersion": "4.12.0.109", "clientVersionURL": "http://h/c.exe",
  "pinNo": "AB12", "watchguardUserName": "fw", "watchguardPassword": "fwsecret",
  "watchguardAuthenticate": true, "loadBalancerAddress": "http://lb/",
  "files": [{"fileLocation": "http://h/a.dll", "filename": "a.dll", "versionNo": 3, "id": 1},
            {"fileLocation": "http://h/b.dat", "filename": "b.dat", "versionNo": 1, "id": 2}]})";

// A program folder, a user folder and a current folder of their own, and a discovery
// service on loopback.
class ServerSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The current folder belongs to the whole process, so the old one is remembered before it
        // is changed.
        m_previousCurrent = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        QDir(m_dir.path()).mkdir(QStringLiteral("user"));
        QCoreApplication::setApplicationVersion(QStringLiteral("4.12.0.109"));
        // The handler looks at reply when a request comes in, so a test can change the answer
        // between two loads without restarting the server.
        m_server.emplace([this](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text(reply); });
        // The extra path segment shows that a base URL with a path is kept: it reappears as the
        // /farm prefix of the request targets.
        WriteProgramIni(QStringLiteral("OverrideFarmURL"), m_server->Url(QStringLiteral("farm")));
        WriteProgramIni(QStringLiteral("OverrideUserIniFilePath"), m_dir.filePath(QStringLiteral("user")));
        WriteProgramIni(QStringLiteral("FarmUserName"), QStringLiteral("6F1C0B7E-0000-0000-0000-000000000001"));
        WriteProgramIni(QStringLiteral("FarmPassword"), QStringLiteral("6F1C0B7E-0000-0000-0000-000000000002"));
    }
    void TearDown() override
    {
        // Done while m_dir still exists, because some platforms refuse to remove a folder that is
        // current.
        QDir::setCurrent(m_previousCurrent);
        QCoreApplication::setApplicationVersion(QString());
    }
    void WriteProgramIni(const QString& AKey, const QString& AValue,
                         const QString& ASection = QStringLiteral("General"))
    {
        TIniFile(ProgramFolder() + QStringLiteral("/quorvel.ini")).WriteString(ASection, AKey, AValue);
    }
    // Each call opens the file anew, so a read does not depend on what an earlier object had
    // loaded.
    TIniFile UserIni() { return TIniFile(m_dir.filePath(QStringLiteral("user/quorvel.ini"))); }
    TIniFile ProgramIni() { return TIniFile(ProgramFolder() + QStringLiteral("/quorvel.ini")); }
    QString ProgramFolder() const { return m_dir.path(); }

    QTemporaryDir m_dir;
    QString m_previousCurrent;
    QByteArray reply = FullRecord;
    std::optional<TLocalHttpServer> m_server;
};

TEST_F(ServerSettingsTest, LoadByPinReadsTheRecordAndKeepsPinAndAddress)
{
    // The capture has to exist before the load, or the lines checked at the end would be missed.
    TClientLogCapture capture;
    TServerSettings settings(30000, ProgramFolder());
    ASSERT_EQ(settings.LoadByPin(QStringLiteral("ab12")), TServerSettings::lrLoaded);

    EXPECT_EQ(settings.GetSiteID(), 7);
    EXPECT_EQ(settings.GetShortName(), QStringLiteral("NORTH"));
    EXPECT_EQ(settings.GetExternalIP(), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(settings.GetPort(), 3010);
    EXPECT_EQ(settings.GetMinClientVersion(), QStringLiteral("4.12.0.109"));
    EXPECT_EQ(settings.GetClientVersionURL(), QStringLiteral("http://h/c.exe"));
    EXPECT_EQ(settings.GetWatchguardPassword(), QStringLiteral("fwsecret"));
    EXPECT_TRUE(settings.GetWatchguardAuthenticate());
    EXPECT_EQ(settings.GetLoadBalancerAddress(), QStringLiteral("http://lb/"));
    EXPECT_EQ(settings.Files().Count(), 2);

    // The PIN was given as "ab12" but is sent, and later stored, as "AB12".
    const auto request = m_server->Requests().first();
    EXPECT_EQ(request.Target, "/farm/quorvel-farm-web-client/getCompanyDetailsByPinNo/AB12");
    EXPECT_EQ(
        request.Headers.value("authorization"),
        "Basic " + QByteArray("6F1C0B7E-0000-0000-0000-000000000001:6F1C0B7E-0000-0000-0000-000000000002").toBase64());
    EXPECT_EQ(settings.GetStoredPin(), QStringLiteral("AB12"));
    // A good load also writes the address to the program ini. That copy is what a later failed
    // load falls back on.
    EXPECT_EQ(ProgramIni().ReadString("AppSvr", "SrvDemoHost", ""), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(ProgramIni().ReadInteger("AppSvr", "SrvDemoPort", 0), 3010);
    for (const QString& line : capture.Lines())
        EXPECT_FALSE(line.contains(QLatin1String("AB12")) || line.contains(QLatin1String("fwsecret")))
            << line.toStdString();
}

TEST_F(ServerSettingsTest, TheFirewallLogOnIsKeptEncipheredUnderTheInstallationKey)
{
    TMWKey::GenerateFile(m_dir.filePath(QStringLiteral("install.key")));
    TIniFile(ProgramFolder() + QStringLiteral("/QuorvelClient.ini"))
        .WriteString("AppSvr", "KeyFile", m_dir.filePath(QStringLiteral("install.key")));
    const QByteArray basic =
        "Basic " + QByteArray("6F1C0B7E-0000-0000-0000-000000000001:6F1C0B7E-0000-0000-0000-000000000002").toBase64();
    TServerSettings settings(30000, ProgramFolder());
    // Typed in clear, used, and stored enciphered; the next load reads the enciphered values.
    for (int load = 0; load < 2; ++load) {
        // The first pass starts from the clear values written in SetUp and leaves them enciphered;
        // the second has to decipher them. The same header in both passes proves the round trip.
        ASSERT_EQ(settings.LoadByPin(QStringLiteral("ab12")), TServerSettings::lrLoaded) << load;
        EXPECT_EQ(m_server->Requests().last().Headers.value("authorization"), basic) << load;
        for (const char* key : {"FarmUserName", "FarmPassword"}) {
            const QString stored = ProgramIni().ReadString("General", key, "");
            EXPECT_TRUE(stored.startsWith(QLatin1String("ENC1:"))) << key;
            // Both credentials begin with this text, so one search covers either of them.
            EXPECT_FALSE(stored.contains(QLatin1String("6F1C0B7E"))) << key;
        }
    }
    // Under another installation's key the stored log-on is not sent, and the log names no secret.
    QFile::remove(m_dir.filePath(QStringLiteral("install.key")));
    // The settings object is the one used before, so this also shows that the key file is read
    // again at a load and not just once at construction.
    TMWKey::GenerateFile(m_dir.filePath(QStringLiteral("install.key")));
    TClientLogCapture capture;
    // The load still succeeds because the loopback server answers without checking credentials.
    // What matters here is the request header and the log.
    ASSERT_EQ(settings.LoadByPin(QStringLiteral("ab12")), TServerSettings::lrLoaded);
    EXPECT_FALSE(m_server->Requests().last().Headers.contains("authorization"));
    // The log names the setting that could not be used, but not its value.
    EXPECT_TRUE(capture.Lines().join(u'\n').contains(QLatin1String("FarmPassword")));
    for (const QString& line : capture.Lines())
        EXPECT_FALSE(line.contains(QLatin1String("6F1C0B7E"))) << line.toStdString();
}

TEST_F(ServerSettingsTest, RepliesThatLoadNothingKeepTheLastGoodAddress)
{
    struct Case
    {
        const char* Name;
        QByteArray Reply;
        int Result;
    };
    // The array is valid JSON but not a record, so it counts as a failed request like the text
    // that does not parse. The truncated record breaks off inside an address, and that fragment
    // must not replace the stored one.
    const Case cases[] = {
        {"empty", "", TServerSettings::lrEmptyReply},
        {"blank", " \r\n", TServerSettings::lrEmptyReply},
        {"not JSON", "<html>gateway</html>", TServerSettings::lrRequestFailed},
        {"truncated", R"({"id": 7, "externalIp": "10.9)", TServerSettings::lrRequestFailed},
        {"an array", "[1, 2]", TServerSettings::lrRequestFailed},
    };
    WriteProgramIni(QStringLiteral("SrvDemoHost"), QStringLiteral("10.0.0.9"), QStringLiteral("AppSvr"));
    WriteProgramIni(QStringLiteral("SrvDemoPort"), QStringLiteral("3020"), QStringLiteral("AppSvr"));
    for (const Case& c : cases) {
        reply = c.Reply;
        // A new object for each case, so an address seen in the getters comes from the ini and not
        // from the case before.
        TServerSettings settings(30000, ProgramFolder());
        EXPECT_EQ(settings.LoadByPin(QStringLiteral("x1")), c.Result) << c.Name;
        // An empty reply has a result of its own, and for it the test checks just that the stored
        // address is untouched, not what the getters return.
        if (c.Result == TServerSettings::lrRequestFailed) {
            EXPECT_EQ(settings.GetExternalIP(), QStringLiteral("10.0.0.9")) << c.Name;
            EXPECT_EQ(settings.GetPort(), 3020) << c.Name;
        }
        EXPECT_EQ(ProgramIni().ReadString("AppSvr", "SrvDemoHost", ""), QStringLiteral("10.0.0.9")) << c.Name;
    }
}

TEST_F(ServerSettingsTest, UnreachableServiceUsesTheLastGoodAddress)
{
    WriteProgramIni(QStringLiteral("SrvDemoHost"), QStringLiteral("10.0.0.9"), QStringLiteral("AppSvr"));
    WriteProgramIni(QStringLiteral("SrvDemoPort"), QStringLiteral("3020"), QStringLiteral("AppSvr"));
    // The URL is taken while the server still runs. Once the server is destroyed nothing listens
    // on that port, so the lookup fails at the connection.
    const QString url = m_server->Url();
    m_server.reset();
    WriteProgramIni(QStringLiteral("OverrideFarmURL"), url);
    TServerSettings settings(2000, ProgramFolder());
    EXPECT_EQ(settings.LoadByPin(QStringLiteral("ab12")), TServerSettings::lrRequestFailed);
    EXPECT_EQ(settings.GetExternalIP(), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(settings.GetPort(), 3020);
    // The PIN is stored, in upper case, although the lookup failed.
    EXPECT_EQ(settings.GetStoredPin(), QStringLiteral("AB12"));
}

TEST_F(ServerSettingsTest, FieldEdgeCases)
{
    // One object goes through all the loads below, because the test is about what a later reply
    // leaves alone.
    TServerSettings settings(30000, ProgramFolder());
    // "null" as the load balancer keeps the previous address: empty on the first load.
    reply = R"({"externalIp": "a", "port": "3011", "loadBalancerAddress": "null", "id": null})";
    ASSERT_EQ(settings.LoadByPin(QStringLiteral("p")), 0);
    EXPECT_EQ(settings.GetLoadBalancerAddress(), QString());
    EXPECT_EQ(settings.GetPort(), 3011) << "a port sent as text";
    // A JSON null for the site ID leaves the initial 0.
    EXPECT_EQ(settings.GetSiteID(), 0);
    reply =
        R"({"loadBalancerAddress": "http://lb1/", "files": [{"id": 1, "versionNo": 1, "filename": "f", "fileLocation": "u"}]})";
    ASSERT_EQ(settings.LoadByPin(QStringLiteral("p")), 0);
    reply =
        R"({"loadBalancerAddress": "null", "files": [{"id": 2, "versionNo": 1, "filename": "g", "fileLocation": "v"}]})";
    ASSERT_EQ(settings.LoadByPin(QStringLiteral("p")), 0);
    // The text "null" leaves the address of the load before, and so does a real JSON null in the
    // last load.
    EXPECT_EQ(settings.GetLoadBalancerAddress(), QStringLiteral("http://lb1/"));
    EXPECT_EQ(settings.GetExternalIP(), QStringLiteral("a")) << "keys absent from a reply leave their fields";
    // One file came with the second load and one with the third; the first reply had none.
    EXPECT_EQ(settings.Files().Count(), 2) << "each load adds its files";
    reply = R"({"loadBalancerAddress": null})";
    ASSERT_EQ(settings.LoadByPin(QStringLiteral("p")), 0);
    EXPECT_EQ(settings.GetLoadBalancerAddress(), QStringLiteral("http://lb1/"));
}

// The slash, question mark and hash become %2F, %3F and %23, while dots need no escaping.
// Unescaped, the slash would add a path segment, the question mark would start a query and the
// hash would cut the rest off as a fragment.
TEST_F(ServerSettingsTest, PinStaysOnePathSegment)
{
    TServerSettings settings(30000, ProgramFolder());
    settings.LoadByPin(QStringLiteral("../a?b#c"));
    EXPECT_EQ(m_server->Requests().first().Target,
              "/farm/quorvel-farm-web-client/getCompanyDetailsByPinNo/..%2FA%3FB%23C");
}

TEST_F(ServerSettingsTest, ClientUpdateIsRequiredOnlyForAStrictlyNewerMinimum)
{
    struct Case
    {
        const char* Client;
        const char* Minimum;
        bool Required;
    };
    const Case cases[] = {
        {"4.12.0.108", "4.12.0.109", true},
        {"4.12.0.109", "4.12.0.109", false},
        {"4.12.0.109", "4.12.0.108", false}, // a newer client stays
        {"4.12.0.110", "4.12.0.109", false},
        {"4.12.0.9", "4.12.0.10", true}, // numbers, not texts
        {"4.12.0.109", "5.0.0.0", true}, // beyond one 32-bit number of all parts
        {"0.0.0.0", "4.12.0.109", true}, // a client without a version
        {"4.12.0.109", "null", false},
        {"4.12.0.109", "", false},
        // No four-part version: no upgrade, and nothing raised.
        {"4.12.0.109", "4.12", false},
        {"4.12.0.109", "4 12 0 109", false},
        {"4.12.0.109", "x.0.0.0", false},
        {"4.12.0.109", "latest", false},
    };
    TServerSettings settings(30000, ProgramFolder());
    for (const Case& c : cases) {
        QCoreApplication::setApplicationVersion(QString::fromLatin1(c.Client));
        settings.SetMinClientVersion(QString::fromLatin1(c.Minimum));
        // Starts as the opposite of the expected answer, so a call that throws also fails the
        // comparison after it.
        bool required = !c.Required;
        EXPECT_NO_THROW(required = settings.IsClientUpdateRequired()) << c.Client << " / " << c.Minimum;
        EXPECT_EQ(required, c.Required) << c.Client << " / " << c.Minimum;
    }
    // Opened after the table has run, so the warning for the same "4.12" in the table is not
    // counted here.
    TClientLogCapture capture;
    settings.SetMinClientVersion(QStringLiteral("4.12"));
    settings.IsClientUpdateRequired();
    EXPECT_EQ(capture.Messages("WARN").filter(QStringLiteral("\"4.12\"")).size(), 1) << "the odd minimum is logged";

    QCoreApplication::setApplicationVersion(QStringLiteral("4.12.0.108"));
    settings.SetMinClientVersion(QStringLiteral("4.12.0.109"));
    // With 108 running and 109 required the first row of the table says yes; the user's switch
    // overrules that.
    UserIni().WriteBool("MAIN", "DONT_UPGRADE", true);
    EXPECT_FALSE(settings.IsClientUpdateRequired());
}

TEST_F(ServerSettingsTest, PendingFilesSkipInstalledVersions)
{
    // The first record lists a.dll at version 3 and b.dat at version 1. Saving the list records
    // both as installed, so nothing is pending until a later record names a.dll at version 4.
    TServerSettings settings(30000, ProgramFolder());
    EXPECT_FALSE(settings.HasFilesToDownload()) << "no files from the server";
    ASSERT_EQ(settings.LoadByPin(QStringLiteral("p")), 0);
    EXPECT_FALSE(QFile::exists(TServerSettings::FilesListFileName()));
    EXPECT_EQ(settings.GetPendingFiles()->Count(), 2) << "without files.csv every file is pending";

    settings.SaveFilesList();
    EXPECT_FALSE(settings.HasFilesToDownload());

    reply = R"({"files": [{"fileLocation": "http://h/a2.dll", "filename": "a.dll", "versionNo": 4, "id": 1}]})";
    // A new object is needed because a load adds its files to those the object already holds,
    // which would leave the old entries in the comparison.
    TServerSettings later(30000, ProgramFolder());
    ASSERT_EQ(later.LoadByPin(QStringLiteral("p")), 0);
    auto pending = later.GetPendingFiles();
    ASSERT_EQ(pending->Count(), 1);
    // The accessors below read the table's current row, so it has to be positioned first.
    pending->Table().First();
    EXPECT_EQ(pending->ID(), 1);
    EXPECT_EQ(pending->VersionNo(), 4);
    EXPECT_EQ(pending->URL(), QStringLiteral("http://h/a2.dll"));
    EXPECT_EQ(pending->FileName(), QStringLiteral("a.dll"));
}

TEST_F(ServerSettingsTest, StoredPinAndSwitches)
{
    TServerSettings settings(30000, ProgramFolder());
    EXPECT_TRUE(settings.UsePinFromIni());
    // The same object sees the change at once, so the switch is read from the ini at the call.
    // Without the key the answer is yes.
    UserIni().WriteBool("MAIN", "INITIALISE_PIN_FROM_INIFILE", false);
    EXPECT_FALSE(settings.UsePinFromIni());

    EXPECT_FALSE(settings.NeedsFirewallLogon());
    settings.SetWatchguardAuthenticate(true);
    EXPECT_TRUE(settings.NeedsFirewallLogon());
    // A 0 in the program ini overrules the flag set just above, which otherwise comes from the
    // site record.
    WriteProgramIni(QStringLiteral("AUTHENTICATE_WITH_WATCHGUARD"), QStringLiteral("0"));
    EXPECT_FALSE(settings.NeedsFirewallLogon());
}

// --- firewall log-on -------------------------------------------------------------------

TEST_F(ServerSettingsTest, FirewallLogonPostsTheFormAndReportsTheOutcome)
{
    // The firewall tells its outcome in the Location header of a 302, so a case is a redirect
    // target and the outcome it stands for.
    struct Case
    {
        const char* Location;
        int Callbacks;
        bool Success;
    };
    const Case cases[] = {
        {"/wgcgi.cgi?action=fw_logon&success=1", 1, true},
        {"/wgcgi.cgi?action=fw_logon&errcode=501", 1, false},
        {"/elsewhere", 1, false}, // neither outcome named: a failure, never a wait
    };
    for (const Case& c : cases) {
        TLocalHttpServer firewall([&](const TLocalHttpServer::Request&) {
            TLocalHttpServer::Reply r;
            r.Status = 302;
            r.Headers.append(qMakePair(QByteArray("Location"), QByteArray(c.Location)));
            return r;
        });
        WriteProgramIni(QStringLiteral("FirewallAddress"), firewall.Url(QStringLiteral("wgcgi.cgi")));
        TServerSettings settings(30000, ProgramFolder());
        settings.SetWatchguardAuthenticate(true);
        // The space and the ampersand are there to test the form encoding: they must arrive as %20
        // and %26. A raw ampersand would end the password and start another field.
        settings.SetWatchguardUserName(QStringLiteral("fw user"));
        settings.SetWatchguardPassword(QStringLiteral("fw&secret"));
        TClientLogCapture capture;
        TWatchguard watchguard(ProgramFolder());
        QList<TWatchguardResponse> responses;
        // True means that the post was answered, not that the log-on was accepted: the two failing
        // cases return true as well, and the callback carries the real outcome.
        EXPECT_TRUE(watchguard.Logon(settings, [&](const TWatchguardResponse& r) { responses.append(r); }));
        ASSERT_EQ(responses.size(), c.Callbacks) << c.Location;
        if (c.Callbacks) {
            EXPECT_EQ(responses[0].Success, c.Success);
            // The redirect target appears in the text just for a failure, where it helps to
            // explain what the firewall said.
            EXPECT_EQ(responses[0].Text.contains(QLatin1String(c.Location)), !c.Success);
        }
        const auto posted = firewall.Requests().first();
        EXPECT_EQ(posted.Method, "POST");
        EXPECT_EQ(posted.Body,
                  "fw_username=fw%20user&fw_password=fw%26secret&fw_domain=Firebox-DB&submit=Login"
                  "&action=fw_logon&fw_logon_type=logon");
        // The debug log holds the address and the form fields in the order they are posted, with
        // the password's value left blank.
        EXPECT_EQ(capture.Messages("DEBUG"),
                  (QStringList{firewall.Url(QStringLiteral("wgcgi.cgi")), "fw_username : fw user",
                               "fw_password : ", "fw_domain : Firebox-DB", "submit : Login", "action : fw_logon",
                               "fw_logon_type : logon"}));
    }
}

TEST_F(ServerSettingsTest, FirewallLogonIsSkippedOrFailsWhenThePostFails)
{
    TServerSettings settings(30000, ProgramFolder());
    TWatchguard watchguard(ProgramFolder());
    int calls = 0;
    // Without the site's flag there is nothing to do, which counts as success, and the callback is
    // not called.
    EXPECT_TRUE(watchguard.Logon(settings, [&](const TWatchguardResponse&) { ++calls; })) << "not wanted";

    QString url;
    {
        // Opened and closed again just to obtain an address that was free a moment ago and now has
        // no listener.
        TLocalHttpServer closed([](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text(""); });
        url = closed.Url(QStringLiteral("wgcgi.cgi"));
    }
    WriteProgramIni(QStringLiteral("FirewallAddress"), url);
    settings.SetWatchguardAuthenticate(true);
    // A post that gets no answer is reported by the return value alone. The counter still at 0
    // covers this call and the skipped one above.
    EXPECT_FALSE(watchguard.Logon(settings, [&](const TWatchguardResponse&) { ++calls; }));
    EXPECT_EQ(calls, 0);
}

} // namespace
