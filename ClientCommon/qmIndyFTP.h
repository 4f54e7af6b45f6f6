#pragma once

#include "ClientCommon/qmFTP.h"

#include <QStringList>

VCL_DECLARE_EXCEPTION(EFTPException, Exception)

// The FTP client over libcurl. The control connection stays open between operations;
// TLS (AUTH TLS) is used whenever the server offers it, with the server's certificate
// checked against the system's trusted roots. Credentials go to libcurl only, never into
// an address, a message or the log.
class TqmIndyFTP : public TqmFTP
{
    Q_OBJECT
public:
    explicit TqmIndyFTP(TComponent* AOwner = nullptr);
    ~TqmIndyFTP() override;

protected:
    bool DoConnect() override;
    void DoDisconnect() override;
    bool DoRename(const QString& AOldName, const QString& ANewName) override;
    // EqmFTPInvalidRemoteDirectory "Invalid Remote Directory: %s" for any failure.
    bool DoChangeDir(const QString& ADirectory) override;
    // Replaces a remote file of that name.
    bool DoUpload(const QString& ALocalFile, const QString& ARemoteName) override;
    // Never overwrites the local file and never resumes.
    bool DoDownload(const QString& ARemoteName, const QString& ALocalFile) override;
    // After log-on: the initial remote directory.
    void AfterLogin();

private:
    // The address of the working directory, with ANames (a file) appended.
    QByteArray Url(const QStringList& ADirectory, const QString& AFile = QString()) const;
    // The handle set up for one request on the connection; raises EqmFTP with libcurl's
    // reason when the request fails.
    void Perform(const QByteArray& AUrl, const std::function<void(void*)>& ASetUp);

    void* m_curl = nullptr;
    QStringList m_directory; // the working directory below the log-on directory ("/" first: absolute)
};

// Uploads one file with the given settings through one client, disconnected and freed at
// the end; with ARenameAfterUpload the file is stored under its own name first and then
// renamed to ARemoteName. Every failure raises EFTPException naming the host or file.
void UploadFileToFTP(const QString& ALocalFile, const QString& ARemoteName, const QString& AHost,
                     const QString& AUserName, const QString& APassword, bool ARenameAfterUpload,
                     const QString& ARemoteDirectory, int APort);
