#pragma once

#include "vcl/Interfaces.h"

#include <QString>
#include <memory>

class TkbmMemTable;

// The files a site wants installed beside the client: ID, URL, VERSION_NO, FILENAME.
class TFileToDownload
{
public:
    TFileToDownload();
    ~TFileToDownload();

    void Add(int AID, int AVersionNo, const QString& AFileName, const QString& AURL);
    TkbmMemTable& Table() { return *m_table; }
    int Count() const;
    // Fields of the current row.
    int ID() const;
    QString URL() const;
    int VersionNo() const;
    QString FileName() const;
    // True when a row has this ID and version.
    bool Contains(int AID, int AVersionNo) const;

    // CSV without a header line (the form of "files.csv").
    void SaveToFile(const QString& AFileName) const;
    void LoadFromFile(const QString& AFileName);

private:
    std::unique_ptr<TkbmMemTable> m_table;
};

// The site's server record found by its PIN at the discovery service, and what the site
// wants of this workstation (client version, files, firewall log-on).
//
// Files: "quorvel.ini" in the program folder (the discovery address and credentials, the
// last good address, the firewall switch), the user ini it names (PIN, upgrade switches),
// and "files.csv" in the current folder (the files as last installed).
class TServerSettings : public TInterfacedObject
{
public:
    enum TLoadResult { lrLoaded = 0, lrEmptyReply = 1, lrRequestFailed = 2 };

    // An empty program folder is the executable's.
    explicit TServerSettings(int AHTTPTimeOut, const QString& AProgramFolder = QString());
    ~TServerSettings() override;

    // Stores the PIN (upper case) and asks the discovery service for the site's record.
    // A failed request or an unreadable reply leaves the last good address in place.
    int LoadByPin(const QString& APin);
    QString GetStoredPin() const;
    bool UsePinFromIni() const;
    // True only when the site's minimum client version is strictly newer than this
    // client's, both compared as four numbers. A minimum that is no four-part version
    // ("4.12", text) is logged and asks for no upgrade.
    bool IsClientUpdateRequired() const;
    std::unique_ptr<TFileToDownload> GetPendingFiles();
    bool HasFilesToDownload();
    // The site's whole file list as installed, less the rows of ANotInstalled (files that
    // did not arrive stay pending).
    void SaveFilesList(const TFileToDownload* ANotInstalled = nullptr);
    bool NeedsFirewallLogon() const;

    QString ProgramIniFileName() const;
    QString UserIniFileName() const;
    // The firewall log-on of the program ini ([General] FarmUserName, FarmPassword), kept
    // enciphered; a value in clear is read and stored enciphered.
    QString FarmCredential(const QString& AKey) const;
    static QString FilesListFileName();
    TFileToDownload& Files();

    int GetSiteID() const { return m_siteID; }
    void SetSiteID(int AValue) { m_siteID = AValue; }
    QString GetShortName() const { return m_shortName; }
    void SetShortName(const QString& AValue) { m_shortName = AValue; }
    QString GetExternalIP() const { return m_externalIP; }
    void SetExternalIP(const QString& AValue) { m_externalIP = AValue; }
    int GetPort() const { return m_port; }
    void SetPort(int AValue) { m_port = AValue; }
    QString GetAppServerVersion() const { return m_appServerVersion; }
    void SetAppServerVersion(const QString& AValue) { m_appServerVersion = AValue; }
    QString GetMinClientVersion() const { return m_minClientVersion; }
    void SetMinClientVersion(const QString& AValue) { m_minClientVersion = AValue; }
    QString GetClientVersionURL() const { return m_clientVersionURL; }
    void SetClientVersionURL(const QString& AValue) { m_clientVersionURL = AValue; }
    // The SHA-256 of the client download in hexadecimal (JSON "clientVersionSha256"),
    // empty when the site gives none.
    QString GetClientVersionHash() const { return m_clientVersionHash; }
    void SetClientVersionHash(const QString& AValue) { m_clientVersionHash = AValue; }
    // The publisher's signature of the client download in base64 (JSON
    // "clientVersionSignature"), empty when the site gives none.
    QString GetClientVersionSignature() const { return m_clientVersionSignature; }
    void SetClientVersionSignature(const QString& AValue) { m_clientVersionSignature = AValue; }
    QString GetPinNo() const { return m_pinNo; }
    void SetPinNo(const QString& AValue) { m_pinNo = AValue; }
    QString GetWatchguardUserName() const { return m_watchguardUserName; }
    void SetWatchguardUserName(const QString& AValue) { m_watchguardUserName = AValue; }
    QString GetWatchguardPassword() const { return m_watchguardPassword; }
    void SetWatchguardPassword(const QString& AValue) { m_watchguardPassword = AValue; }
    int GetHTTPTimeOut() const { return m_httpTimeOut; }
    bool GetWatchguardAuthenticate() const { return m_watchguardAuthenticate; }
    void SetWatchguardAuthenticate(bool AValue) { m_watchguardAuthenticate = AValue; }
    QString GetLoadBalancerAddress() const { return m_loadBalancerAddress; }
    void SetLoadBalancerAddress(const QString& AValue) { m_loadBalancerAddress = AValue; }

private:
    bool ReadReply(const QByteArray& AReply);
    void UseLastGoodAddress();

    QString m_programFolder;
    int m_siteID = 0;
    QString m_shortName;
    QString m_externalIP;
    int m_port = 0;
    QString m_appServerVersion;
    QString m_minClientVersion;
    QString m_clientVersionURL;
    QString m_clientVersionHash;
    QString m_clientVersionSignature;
    QString m_pinNo;
    QString m_watchguardUserName;
    QString m_watchguardPassword;
    std::unique_ptr<TFileToDownload> m_files;
    int m_httpTimeOut;
    bool m_watchguardAuthenticate = false;
    QString m_loadBalancerAddress;
};
