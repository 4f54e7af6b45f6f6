#pragma once

#include <QString>
#include <functional>

class QIODevice;
class TServerSettings;

// What a site asks this workstation to install: a new client executable and extra files,
// downloaded into the program folder. Nothing downloaded is installed unchecked.
class TClientUpgrade
{
public:
    using TStartProgram = std::function<bool(const QString& AProgram)>;
    using TProgress = std::function<void(int ADone, int ATotal)>;

    // AProgramFolder with a trailing "/"; AProgram the file name of the running client.
    TClientUpgrade(const QString& AProgramFolder, const QString& AProgram, int AHTTPTimeOut);

    // Downloads the site's client (an https address only) as "New<program>", checks it, keeps
    // the running one as "Old<program>", puts the new one in its place, marks the upgrade as
    // not yet proven and starts it. False, with the old client back in place, when the address
    // or the download is refused or missing or it does not start. The "Old" copy stays until
    // the next good upgrade replaces it.
    bool UpgradeClient(const TServerSettings& ASettings, const TStartProgram& AStart);
    // At start-up: true when the upgraded client was started before and never connected to
    // its server; the "Old" copy is then back in its place (logged) and is to be started
    // instead. The first start of an upgraded client only notes that it has started.
    bool RollBackUnproven();
    // The upgraded client has connected once: the upgrade stands.
    void UpgradeProven();
    // Every pending file; files.csv then records the site's list without the files that
    // did not arrive, so those stay pending for the next start.
    void DownloadFiles(TServerSettings& ASettings, const TProgress& AProgress);

    // One download into the program folder; false when it did not arrive. A name that
    // leaves the program folder is refused; an https address is kept to https.
    bool Download(const QString& AURL, const QString& AFileName);

    // Empty when the file may replace the client: not empty, an executable (ELF) of this
    // platform, of AHash (hexadecimal SHA-256) when given and signed with ASignature (base64,
    // checked against the public key in APublicKeyFile, PEM) when given; one of the two is
    // required. Otherwise why not.
    static QString CheckClientFile(const QString& AFileName, const QString& AHash,
                                   const QString& ASignature = QString(), const QString& APublicKeyFile = QString());
    // The publisher's public key the client ships with: [Upgrade] PublicKeyFile of the program
    // folder's QuorvelClient.ini, by default quorvel-upgrade.pem beside the program.
    QString PublicKeyFile() const;

    QString ProgramFile(const QString& AName) const { return m_programFolder + AName; }
    // The mark of an upgrade not yet proven, beside the program.
    QString MarkerFile() const { return ProgramFile(m_program + QStringLiteral(".upgrade")); }

    // How a download is fetched (empty: TSecureHTTP); raises Exception on failure. Tests
    // replace it.
    using TFetch = std::function<void(const QString& AURL, QIODevice* ATarget, int ATimeOut)>;
    static TFetch& Fetch();

private:
    static QString CheckSignature(const QByteArray& AContent, const QString& ASignature, const QString& APublicKeyFile);
    bool WriteMarker(const QByteArray& AMark) const;

    QString m_programFolder;
    QString m_program;
    int m_httpTimeOut;
};
