#pragma once

#include "vcl/Classes.h"
#include "vcl/Exceptions.h"

#include <QString>

VCL_DECLARE_EXCEPTION(EqmFTP, Exception)
VCL_DECLARE_EXCEPTION(EqmFTPInvalidRemoteDirectory, EqmFTP)
VCL_DECLARE_EXCEPTION(EqmFTPNotConnected, EqmFTP)
VCL_DECLARE_EXCEPTION(EqmFTPFileNotFound, EqmFTP)

// An FTP client with its connection settings; its operations check their preconditions
// and leave the protocol to a subclass.
class TqmFTP : public TComponent
{
    Q_OBJECT
public:
    explicit TqmFTP(TComponent* AOwner = nullptr);

    QString Host() const { return m_host; }
    void SetHost(const QString& AValue) { m_host = AValue; }
    int Port() const { return m_port; }
    void SetPort(int AValue) { m_port = AValue; }
    QString Username() const { return m_username; }
    void SetUsername(const QString& AValue) { m_username = AValue; }
    QString Password() const { return m_password; }
    void SetPassword(const QString& AValue) { m_password = AValue; }
    QString InitialRemoteDirectory() const { return m_initialRemoteDirectory; }
    void SetInitialRemoteDirectory(const QString& AValue) { m_initialRemoteDirectory = AValue; }

    bool Connected() const { return m_connected; }
    // True: connects (what DoConnect raises passes on, leaving it disconnected); false:
    // disconnects.
    void SetConnected(bool AValue);

    // Stores the settings and connects; the result is Connected.
    bool Connect(const QString& AHost, int APort, const QString& AUsername, const QString& APassword,
                 const QString& AInitialRemoteDirectory);
    void Disconnect();
    // False when not connected; true for an empty directory.
    bool ChangeDirectory(const QString& ADirectory);
    // EqmFTPNotConnected "Please first connect to the FTP site"; EqmFTPFileNotFound "Local
    // file not found: %s". An empty remote name means the local file's own name.
    bool Upload(const QString& ALocalFile, const QString& ARemoteName);
    bool Rename(const QString& AOldName, const QString& ANewName);

protected:
    virtual bool DoConnect() = 0;
    virtual void DoDisconnect() = 0;
    virtual bool DoRename(const QString& AOldName, const QString& ANewName) = 0;
    virtual bool DoChangeDir(const QString& ADirectory) = 0;
    virtual bool DoUpload(const QString& ALocalFile, const QString& ARemoteName) = 0;
    virtual bool DoDownload(const QString& ARemoteName, const QString& ALocalFile) = 0;

private:
    QString m_host;
    int m_port = 21;
    QString m_username;
    QString m_password;
    QString m_initialRemoteDirectory;
    bool m_connected = false;
};
