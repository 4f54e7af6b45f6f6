/*
 * Asks a discovery service for a site's record by PIN and works out from it what this workstation
 * still lacks. LoadByPin stores the PIN, fetches the JSON and lets ReadReply copy it into the
 * fields and the file table; the questions about client update, firewall and files are answered
 * from these, so it has to run first unless the setters fill them. The address goes to the program
 * ini after a good reply and is read back when a request fails. GetPendingFiles compares the file
 * table with "files.csv", which SaveFilesList rewrites after the downloads.
 */
#include "uServerSettings.h"

#include "uInstallationKey.h"
#include "uSecureHTTP.h"

#include "Common/GlobConfig.h"
#include "Common/qmVersion.h"
#include "Common/uIniPasswordCipher.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelEnvironment.h"
#include "Common/uQuorvelIniFile.h"
#include "memtable/kbmMemTable.h"
#include "vcl/IniFiles.h"
#include "vcl/StrUtils.h"
#include "vcl/StringList.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// Deployment defaults; "quorvel.ini" beside the program names the real ones.
const char DefaultFarmURL[] = "https://farm.quorvel.com/";

// General and AppSvr are sections of the program ini, MAIN is one of the user ini.
const QString General = QStringLiteral("General");
const QString Main = QStringLiteral("MAIN");
const QString AppSvr = QStringLiteral("AppSvr");

// Accepts a text or a number, so a version sent as 4.5 reads like "4.5". Null, booleans, arrays
// and objects give an empty string.
QString JsonText(const QJsonValue& AValue)
{
    if (AValue.isString())
        return AValue.toString();
    if (AValue.isDouble())
        return QString::number(AValue.toDouble());
    return QString();
}

// Accepts 8080 as well as " 8080 ". Text that is no integer, a fraction such as 1.5, and null all
// give 0.
int JsonInteger(const QJsonValue& AValue)
{
    if (AValue.isString())
        return StrToIntDef(AValue.toString().trimmed(), 0);
    return AValue.toInt();
}

} // namespace

// --- TFileToDownload -------------------------------------------------------------------

TFileToDownload::TFileToDownload() : m_table(std::make_unique<TkbmMemTable>())
{
    // AppendRecord in Add fills the fields by position, so this order and the one there must
    // change together.
    m_table->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    m_table->FieldDefs().Add(QStringLiteral("URL"), ftString, 255);
    m_table->FieldDefs().Add(QStringLiteral("VERSION_NO"), ftInteger);
    m_table->FieldDefs().Add(QStringLiteral("FILENAME"), ftString, 255);
    m_table->Open();
}

// Defined here because the header only declares TkbmMemTable, and unique_ptr needs the complete
// type to delete it.
TFileToDownload::~TFileToDownload() = default;

void TFileToDownload::Add(int AID, int AVersionNo, const QString& AFileName, const QString& AURL)
{
    // The URL comes second, unlike in the parameter list.
    m_table->AppendRecord({AID, AURL, AVersionNo, AFileName});
}

int TFileToDownload::Count() const
{
    return m_table->RecordCount();
}
int TFileToDownload::ID() const
{
    return m_table->FieldByName(QStringLiteral("ID"))->AsInteger();
}
QString TFileToDownload::URL() const
{
    return m_table->FieldByName(QStringLiteral("URL"))->AsString();
}
int TFileToDownload::VersionNo() const
{
    return m_table->FieldByName(QStringLiteral("VERSION_NO"))->AsInteger();
}
QString TFileToDownload::FileName() const
{
    return m_table->FieldByName(QStringLiteral("FILENAME"))->AsString();
}

bool TFileToDownload::Contains(int AID, int AVersionNo) const
{
    // Both fields have to match: a row with ID 7 and version 2 does not answer for version 3 of
    // the same file.
    return m_table->Locate(QStringLiteral("ID;VERSION_NO"), QVariantList{AID, AVersionNo});
}

void TFileToDownload::SaveToFile(const QString& AFileName) const
{
    // Read back only by the program: the names stay exactly as the server gave them.
    TkbmCSVStreamFormat format(false);
    format.SetFormulaGuard(false);
    m_table->SaveToFileViaFormat(AFileName, format);
}

void TFileToDownload::LoadFromFile(const QString& AFileName)
{
    m_table->LoadFromFileViaFormat(AFileName, TkbmCSVStreamFormat(false));
}

// --- TServerSettings -------------------------------------------------------------------

TServerSettings::TServerSettings(int AHTTPTimeOut, const QString& AProgramFolder)
    : m_programFolder(IncludeTrailingPathDelimiter(AProgramFolder.isEmpty() ? TQuorvelEnvironment::GetExeDirectory()
                                                                            : AProgramFolder)),
      m_httpTimeOut(AHTTPTimeOut)
{}

TServerSettings::~TServerSettings() = default;

QString TServerSettings::ProgramIniFileName() const
{
    // The constructor made sure that the folder ends with a delimiter, so the name can simply be
    // appended.
    return m_programFolder + QStringLiteral("quorvel.ini");
}

QString TServerSettings::FarmCredential(const QString& AKey) const
{
    const QString file = ProgramIniFileName();
    // Read raw first: an absent or empty value returns before the installation key is loaded.
    const QString stored = TIniFile(file).ReadString(General, AKey, QString());
    if (stored.isEmpty())
        return QString();
    // Kept enciphered under the installation's key; a value typed in clear is enciphered now.
    try {
        const TIniPasswordCipher cipher(InstallationKey::Load(m_programFolder));
        return ReadIniPassword(file, General, AKey, cipher);
    } catch (const Exception& e) {
        TQuorvelLogger::GetLogger()->Error(
            QStringLiteral("[General] %1 of %2 cannot be used: %3").arg(AKey, file, e.Message()));
        // Without a usable key a clear value still serves as it stands, while an enciphered one is
        // withheld so that its cipher text is not sent as a credential.
        return TIniPasswordCipher::IsEncrypted(stored) ? QString() : stored;
    }
}

QString TServerSettings::UserIniFileName() const
{
    return TQuorvelIniFile::GetUserIniFileName(ProgramIniFileName());
}

QString TServerSettings::FilesListFileName()
{
    // Resolved at each call: if the current folder changes between saving and comparing, a
    // different list is read.
    return QDir::current().absoluteFilePath(QStringLiteral("files.csv"));
}

TFileToDownload& TServerSettings::Files()
{
    if (!m_files)
        m_files = std::make_unique<TFileToDownload>();
    return *m_files;
}

QString TServerSettings::GetStoredPin() const
{
    return TIniFile(UserIniFileName()).ReadString(Main, QStringLiteral("PIN_NO"), QString());
}

bool TServerSettings::UsePinFromIni() const
{
    return TIniFile(UserIniFileName()).ReadBool(Main, QStringLiteral("INITIALISE_PIN_FROM_INIFILE"), true);
}

bool TServerSettings::NeedsFirewallLogon() const
{
    // Both sides must agree: the ini can switch off a log-on that the site asks for, but cannot
    // demand one. A missing key counts as yes.
    return m_watchguardAuthenticate
           && TIniFile(ProgramIniFileName()).ReadBool(General, QStringLiteral("AUTHENTICATE_WITH_WATCHGUARD"), true);
}

// Replaces the address in memory by the one LoadByPin last saved. If none was saved, the host
// becomes empty and the port 0.
void TServerSettings::UseLastGoodAddress()
{
    TIniFile programIni(ProgramIniFileName());
    m_externalIP = programIni.ReadString(AppSvr, QStringLiteral("SrvDemoHost"), QString());
    m_port = programIni.ReadInteger(AppSvr, QStringLiteral("SrvDemoPort"), 0);
}

int TServerSettings::LoadByPin(const QString& APin)
{
    const QString pin = UpperCase(APin);
    // Stored before the request, so GetStoredPin returns this PIN even when the service cannot be
    // reached or does not know it.
    TIniFile(UserIniFileName()).WriteString(Main, QStringLiteral("PIN_NO"), pin);

    TIniFile programIni(ProgramIniFileName());
    QString url = programIni.ReadString(General, QStringLiteral("OverrideFarmURL"), QString());
    if (url.isEmpty())
        url = QString::fromLatin1(DefaultFarmURL);
    if (!url.endsWith(u'/'))
        url += u'/';
    // The PIN is typed by the user: encoded, it stays one path segment.
    url += QStringLiteral("quorvel-farm-web-client/getCompanyDetailsByPinNo/")
           + QString::fromLatin1(QUrl::toPercentEncoding(pin));

    QByteArray reply;
    // Silent mode is off by default, so an error status such as 404 raises an exception and ends
    // in the handler below, just like a lost connection.
    try {
        TSecureHTTP http;
        http.SetTimeOut(m_httpTimeOut);
        http.SetUserName(FarmCredential(QStringLiteral("FarmUserName")));
        http.SetPassword(FarmCredential(QStringLiteral("FarmPassword")));
        QBuffer body(&reply);
        body.open(QIODevice::WriteOnly);
        http.GetToStream(url, &body);
    } catch (const Exception&) {
        UseLastGoodAddress();
        return lrRequestFailed;
    }
    // A blank reply is told apart from a failure: neither the address in memory nor the one in the
    // ini is touched.
    if (reply.trimmed().isEmpty())
        return lrEmptyReply;
    if (!ReadReply(reply)) {
        UseLastGoodAddress();
        return lrRequestFailed;
    }
    // Reached after a readable reply only, so a failed load cannot overwrite the address that
    // UseLastGoodAddress falls back on.
    programIni.WriteString(AppSvr, QStringLiteral("SrvDemoHost"), m_externalIP);
    programIni.WriteInteger(AppSvr, QStringLiteral("SrvDemoPort"), m_port);
    return lrLoaded;
}

// Fails before the first assignment when the reply is not a JSON object, so no field is left half
// updated. After that, a key missing from the reply keeps the field's present value.
bool TServerSettings::ReadReply(const QByteArray& AReply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(AReply, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject o = document.object();
    // A key that is present with null clears its field, because JsonText turns null into an empty
    // string; an absent key does not.
    auto text = [&](const char* AKey, QString& AField) {
        if (o.contains(QLatin1String(AKey)))
            AField = JsonText(o.value(QLatin1String(AKey)));
    };
    if (o.contains(QLatin1String("id")))
        m_siteID = JsonInteger(o.value(QLatin1String("id")));
    if (o.contains(QLatin1String("port")))
        m_port = JsonInteger(o.value(QLatin1String("port")));
    text("shortName", m_shortName);
    text("externalIp", m_externalIP);
    text("appServerVersion", m_appServerVersion);
    text("minClientVersion", m_minClientVersion);
    text("clientVersionURL", m_clientVersionURL);
    text("clientVersionSha256", m_clientVersionHash);
    text("clientVersionSignature", m_clientVersionSignature);
    text("pinNo", m_pinNo);
    text("watchguardUserName", m_watchguardUserName);
    text("watchguardPassword", m_watchguardPassword);
    // A JSON true is needed here; the text "true" counts as false.
    if (o.contains(QLatin1String("watchguardAuthenticate")))
        m_watchguardAuthenticate = o.value(QLatin1String("watchguardAuthenticate")).toBool();
    // The service may send the word null as text. That, like a value that is not text, leaves the
    // present balancer address alone.
    const QJsonValue balancer = o.value(QLatin1String("loadBalancerAddress"));
    if (balancer.isString() && balancer.toString() != QLatin1String("null"))
        m_loadBalancerAddress = balancer.toString();
    // A missing "files", or one that is not an array, reads as an empty array and adds no rows.
    for (const QJsonValue& file : o.value(QLatin1String("files")).toArray()) {
        const QJsonObject f = file.toObject();
        Files().Add(JsonInteger(f.value(QLatin1String("id"))), JsonInteger(f.value(QLatin1String("versionNo"))),
                    JsonText(f.value(QLatin1String("filename"))), JsonText(f.value(QLatin1String("fileLocation"))));
    }
    return true;
}

bool TServerSettings::IsClientUpdateRequired() const
{
    // Without a minimum, or with DONT_UPGRADE set in the user ini, the versions are not compared
    // at all.
    if (m_minClientVersion.isEmpty() || m_minClientVersion == QLatin1String("null")
        || TIniFile(UserIniFileName()).ReadBool(Main, QStringLiteral("DONT_UPGRADE"), false))
        return false;
    const auto minimum = TVersionNumber::Parse(m_minClientVersion);
    if (!minimum) {
        TQuorvelLogger::GetLogger()->Log(2, QStringLiteral("The site's minimum client version \"%1\" is no version: "
                                                           "no upgrade")
                                                .arg(m_minClientVersion));
        return false;
    }
    const auto own = TVersionNumber::Parse(TQuorvelApplication::GetVersion());
    // A newer client than the site asks for stays: replacing it would be a downgrade.
    return own && *minimum > *own;
}

// Returns the site's files whose pair of ID and version is not in "files.csv". If the site lists
// file 1 version 2 and file 2 version 1, and the csv holds version 1 of both, only file 1 is
// pending. The caller owns the result, which is empty but never null.
std::unique_ptr<TFileToDownload> TServerSettings::GetPendingFiles()
{
    auto pending = std::make_unique<TFileToDownload>();
    if (Files().Count() == 0)
        return pending;
    // Stays null when no list was saved yet, which makes every file of the site pending.
    std::unique_ptr<TFileToDownload> installed;
    if (QFile::exists(FilesListFileName())) {
        installed = std::make_unique<TFileToDownload>();
        installed->LoadFromFile(FilesListFileName());
    }
    TkbmMemTable& table = Files().Table();
    // ID(), VersionNo() and the other accessors read the row this loop stands on, so nothing in
    // the body may move the cursor of Files().
    for (table.First(); !table.Eof(); table.Next()) {
        if (installed && installed->Contains(Files().ID(), Files().VersionNo()))
            continue;
        pending->Add(Files().ID(), Files().VersionNo(), Files().FileName(), Files().URL());
    }
    return pending;
}

bool TServerSettings::HasFilesToDownload()
{
    // Builds the whole list, reading "files.csv" again; a caller that needs the files as well
    // should call GetPendingFiles once.
    return GetPendingFiles()->Count() > 0;
}

// Writes from the site's list, not from the csv's earlier content, so files the site no longer
// names drop out. If the site lists files 1 and 2 and file 1 did not arrive, only file 2 is
// written and GetPendingFiles offers file 1 again.
void TServerSettings::SaveFilesList(const TFileToDownload* ANotInstalled)
{
    if (!ANotInstalled || ANotInstalled->Count() == 0) {
        Files().SaveToFile(FilesListFileName());
        return;
    }
    // Filtered into a separate table, so Files() keeps the site's full list for later comparisons.
    TFileToDownload installed;
    TkbmMemTable& table = Files().Table();
    for (table.First(); !table.Eof(); table.Next())
        if (!ANotInstalled->Contains(Files().ID(), Files().VersionNo()))
            installed.Add(Files().ID(), Files().VersionNo(), Files().FileName(), Files().URL());
    installed.SaveToFile(FilesListFileName());
}
