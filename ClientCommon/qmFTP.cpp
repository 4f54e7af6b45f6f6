/*
 * Holds the protocol-neutral half of an FTP client: it keeps the connected state and tests
 * preconditions, then hands the work to the subclass's Do methods. Connect and Disconnect both go
 * through SetConnected, the only place that changes the state.
 */
#include "ClientCommon/qmFTP.h"

#include <QFileInfo>
#include <QScopeGuard>

TqmFTP::TqmFTP(TComponent* AOwner) : TComponent(AOwner) {}

void TqmFTP::SetConnected(bool AValue)
{
    if (AValue) {
        // Set before DoConnect so that calls made during the log-on, such as ChangeDirectory, pass
        // the connected check. The guard clears it again if DoConnect throws.
        m_connected = true;
        auto failed = qScopeGuard([this] { m_connected = false; });
        m_connected = DoConnect();
        failed.dismiss();
    } else {
        // The state is cleared afterwards, so an exception from DoDisconnect leaves it connected.
        DoDisconnect();
        m_connected = false;
    }
}

bool TqmFTP::Connect(const QString& AHost, int APort, const QString& AUsername, const QString& APassword,
                     const QString& AInitialRemoteDirectory)
{
    m_host = AHost;
    m_port = APort;
    m_username = AUsername;
    m_password = APassword;
    m_initialRemoteDirectory = AInitialRemoteDirectory;
    SetConnected(true);
    return m_connected;
}

void TqmFTP::Disconnect()
{
    SetConnected(false);
}

bool TqmFTP::ChangeDirectory(const QString& ADirectory)
{
    if (!m_connected)
        return false;
    if (ADirectory.isEmpty())
        return true;
    return DoChangeDir(ADirectory);
}

bool TqmFTP::Upload(const QString& ALocalFile, const QString& ARemoteName)
{
    if (!m_connected)
        throw EqmFTPNotConnected(QStringLiteral("Please first connect to the FTP site"));
    if (!QFileInfo::exists(ALocalFile))
        throw EqmFTPFileNotFound(QStringLiteral("Local file not found: %1").arg(ALocalFile));
    return DoUpload(ALocalFile, ARemoteName.isEmpty() ? QFileInfo(ALocalFile).fileName() : ARemoteName);
}

bool TqmFTP::Rename(const QString& AOldName, const QString& ANewName)
{
    return DoRename(AOldName, ANewName);
}
