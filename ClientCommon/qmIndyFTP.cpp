/*
 * Carries out FTP operations with libcurl, one request per operation on a single handle whose
 * control connection is reused. The current remote directory is kept as a list of parts and
 * written into the URL of each request. Perform sets the options common to all requests and lets
 * the operation add its own; any failure comes out as an EqmFTP exception, which the operations
 * reword. UploadFileToFTP wraps a whole session: connect, upload, optional rename and disconnect.
 */
#include "ClientCommon/qmIndyFTP.h"

#include "ClientCommon/uCurlLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QUrl>

namespace {

constexpr long ConnectTimeoutMs = 30000;
// A server that stops answering or sending for this long ends the request.
constexpr long StallSeconds = 60;

CURL* Handle(void* ACurl)
{
    return static_cast<CURL*>(ACurl);
}

// Claims to have taken all the bytes; returning less would make curl fail the request.
size_t Discard(char*, size_t ASize, size_t ACount, void*)
{
    return ASize * ACount;
}

// Zero at the end of the file tells curl that the upload is complete, so a read error needs the
// separate abort code.
size_t ReadFile(char* ABuffer, size_t ASize, size_t ACount, void* AFile)
{
    const qint64 n = static_cast<QFile*>(AFile)->read(ABuffer, qint64(ASize * ACount));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

// A count below what was offered, including the 0 for a write error, makes curl stop the transfer.
size_t WriteFile(char* AData, size_t ASize, size_t ACount, void* AFile)
{
    const qint64 n = static_cast<QSaveFile*>(AFile)->write(AData, qint64(ASize * ACount));
    return n < 0 ? 0 : size_t(n);
}

// A name with a line break would end the FTP command it travels in.
void CheckName(const QString& AName)
{
    // Refuses control characters, those below 0x20 and 0x7F. The message uses the simplified name,
    // which turns line breaks into spaces.
    for (QChar c : AName)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            throw EqmFTP(QStringLiteral("Invalid name for the FTP server: %1").arg(AName.simplified()));
}

QString Quoted(const QString& AText)
{
    return u'"' + AText + u'"';
}

} // namespace

TqmIndyFTP::TqmIndyFTP(TComponent* AOwner) : TqmFTP(AOwner)
{
    m_curl = CurlLibrary().easy_init();
}

TqmIndyFTP::~TqmIndyFTP()
{
    CurlLibrary().easy_cleanup(Handle(m_curl));
}

QByteArray TqmIndyFTP::Url(const QStringList& ADirectory, const QString& AFile) const
{
    QUrl server;
    server.setScheme(QStringLiteral("ftp"));
    server.setHost(Host(), QUrl::StrictMode);
    server.setPort(Port());
    if (Host().isEmpty() || !server.isValid())
        throw EqmFTP(QStringLiteral("Invalid FTP host %1").arg(Quoted(Host())));
    QByteArray url = server.toEncoded() + '/';
    // The root mark gets no slash after it, so curl decodes the first segment as "/in", an
    // absolute path. Without the mark the path is relative to the log-on directory.
    for (const QString& part : ADirectory)
        url += part == QLatin1String("/") ? QByteArray("%2F") : QUrl::toPercentEncoding(part) + '/';
    if (!AFile.isEmpty())
        url += QUrl::toPercentEncoding(AFile);
    return url;
}

// Runs one request and returns only on success. Options from the previous request, such as upload
// or rename commands, are gone after the reset, so everything needed must be set again here or in
// ASetUp.
void TqmIndyFTP::Perform(const QByteArray& AUrl, const std::function<void(void*)>& ASetUp)
{
    CURL* curl = Handle(m_curl);
    // A reset keeps the open control connection.
    CurlLibrary().easy_reset(curl);
    const QByteArray user = Username().toUtf8();
    QByteArray password = Password().toUtf8();
    // Runs on the exception path as well. The fill comes after the request, because the guard acts
    // at the end of the scope.
    auto wipe = qScopeGuard([&password] { password.fill('\0'); });
    // Starts empty, so that an empty text after a failure shows curl gave no detail and the
    // general text for the code is used.
    char error[CURL_ERROR_SIZE] = {};
    CurlLibrary().easy_setopt(curl, CURLOPT_URL, AUrl.constData());
    CurlLibrary().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    CurlLibrary().easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    CurlLibrary().easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    CurlLibrary().easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    CurlLibrary().easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    CurlLibrary().easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    CurlLibrary().easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    CurlLibrary().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    CurlLibrary().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeoutMs);
    CurlLibrary().easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, StallSeconds);
    // Less than one byte a second for the stall time ends a transfer; the response timeout above
    // covers waiting for replies to commands.
    CurlLibrary().easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    CurlLibrary().easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, StallSeconds);
    CurlLibrary().easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    CurlLibrary().easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    // Comes after the defaults so that an operation can replace them, as a download does with the
    // write function.
    ASetUp(curl);
    const CURLcode rc = CurlLibrary().easy_perform(curl);
    if (rc != CURLE_OK)
        throw EqmFTP(error[0] ? QString::fromUtf8(error).trimmed()
                              : QString::fromUtf8(CurlLibrary().easy_strerror(rc)));
}

// Logs on with a request that transfers nothing. The directory is cleared first, since parts left
// from an earlier session would be relative to the wrong place. Failure is reported by exception,
// not by false.
bool TqmIndyFTP::DoConnect()
{
    m_directory.clear();
    Perform(Url({}), [](void* c) { CurlLibrary().easy_setopt(Handle(c), CURLOPT_NOBODY, 1L); });
    AfterLogin();
    return true;
}

void TqmIndyFTP::AfterLogin()
{
    // Relies on SetConnected having marked the object connected already; otherwise ChangeDirectory
    // would return false without asking the server. An empty directory stays at the log-on
    // directory.
    ChangeDirectory(InitialRemoteDirectory());
}

void TqmIndyFTP::DoDisconnect()
{
    // Freeing the handle sends QUIT and closes the connection.
    CurlLibrary().easy_cleanup(Handle(m_curl));
    // A fresh handle lets the same object connect again later.
    m_curl = CurlLibrary().easy_init();
    m_directory.clear();
}

bool TqmIndyFTP::DoChangeDir(const QString& ADirectory)
{
    // A leading slash starts again from the root; anything else extends the current directory.
    // From "/", "in" the text "a//b" leads to "/", "in", "a", "b", as empty parts are skipped,
    // while "/out" leads to "/", "out".
    QStringList target = ADirectory.startsWith(u'/') ? QStringList{QStringLiteral("/")} : m_directory;
    for (const QString& part : ADirectory.split(u'/', Qt::SkipEmptyParts))
        target << part;
    try {
        CheckName(ADirectory);
        Perform(Url(target), [](void* c) { CurlLibrary().easy_setopt(Handle(c), CURLOPT_NOBODY, 1L); });
    } catch (const EqmFTP&) {
        // Any EqmFTP failure ends up here, a lost connection included, so this exception does not
        // prove that the directory is missing.
        throw EqmFTPInvalidRemoteDirectory(QStringLiteral("Invalid Remote Directory: %1").arg(ADirectory));
    }
    // Stored only after the server accepted it, so a failed change keeps the previous directory.
    m_directory = target;
    return true;
}

bool TqmIndyFTP::DoUpload(const QString& ALocalFile, const QString& ARemoteName)
{
    CheckName(ARemoteName);
    QFile file(ALocalFile);
    if (!file.open(QIODevice::ReadOnly))
        throw EqmFTP(QStringLiteral("Cannot open file %1. %2").arg(Quoted(ALocalFile), file.errorString()));
    try {
        Perform(Url(m_directory, ARemoteName), [&file](void* c) {
            CurlLibrary().easy_setopt(Handle(c), CURLOPT_UPLOAD, 1L);
            CurlLibrary().easy_setopt(Handle(c), CURLOPT_READFUNCTION, ReadFile);
            CurlLibrary().easy_setopt(Handle(c), CURLOPT_READDATA, &file);
            // The size is announced up front, and the large variant also takes files of over 2 GB.
            CurlLibrary().easy_setopt(Handle(c), CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
        });
    } catch (const EqmFTP& e) {
        throw EqmFTP(
            QStringLiteral("Unable to store %1 on %2: %3").arg(Quoted(ARemoteName), Quoted(Host()), e.Message()));
    }
    return true;
}

bool TqmIndyFTP::DoDownload(const QString& ARemoteName, const QString& ALocalFile)
{
    CheckName(ARemoteName);
    // Checked because committing the file below would replace an existing one.
    if (QFileInfo::exists(ALocalFile))
        throw EqmFTP(QStringLiteral("Destination file already exists: %1").arg(ALocalFile));
    // A failed transfer leaves no partial file behind.
    QSaveFile file(ALocalFile);
    if (!file.open(QIODevice::WriteOnly))
        throw EqmFTP(QStringLiteral("Cannot create file %1. %2").arg(Quoted(ALocalFile), file.errorString()));
    try {
        Perform(Url(m_directory, ARemoteName), [&file](void* c) {
            CurlLibrary().easy_setopt(Handle(c), CURLOPT_WRITEFUNCTION, WriteFile);
            CurlLibrary().easy_setopt(Handle(c), CURLOPT_WRITEDATA, &file);
        });
    } catch (const EqmFTP& e) {
        throw EqmFTP(
            QStringLiteral("Unable to fetch %1 from %2: %3").arg(Quoted(ARemoteName), Quoted(Host()), e.Message()));
    }
    // Until this succeeds the data sits in a temporary file; leaving the method earlier discards
    // it.
    if (!file.commit())
        throw EqmFTP(QStringLiteral("Cannot write file %1. %2").arg(Quoted(ALocalFile), file.errorString()));
    return true;
}

bool TqmIndyFTP::DoRename(const QString& AOldName, const QString& ANewName)
{
    CheckName(AOldName);
    CheckName(ANewName);
    // The names go into the commands as they are, without the URL's percent encoding, hence the
    // checks above. The order matters: RNFR names the old file and RNTO must follow it directly.
    curl_slist* commands = CurlLibrary().slist_append(nullptr, ("RNFR " + AOldName.toUtf8()).constData());
    commands = CurlLibrary().slist_append(commands, ("RNTO " + ANewName.toUtf8()).constData());
    auto free = qScopeGuard([commands] { CurlLibrary().slist_free_all(commands); });
    try {
        // The commands run after curl has changed to the URL's directory, so both names are
        // relative to the current one.
        Perform(Url(m_directory), [commands](void* c) {
            CurlLibrary().easy_setopt(Handle(c), CURLOPT_NOBODY, 1L);
            CurlLibrary().easy_setopt(Handle(c), CURLOPT_POSTQUOTE, commands);
        });
    } catch (const EqmFTP& e) {
        throw EqmFTP(QStringLiteral("Unable to rename %1 to %2 on %3: %4")
                         .arg(Quoted(AOldName), Quoted(ANewName), Quoted(Host()), e.Message()));
    }
    return true;
}

// Connection failures arrive as EFTPException, while an upload or rename the server refuses passes
// through as EqmFTP, so callers have to expect both.
void UploadFileToFTP(const QString& ALocalFile, const QString& ARemoteName, const QString& AHost,
                     const QString& AUserName, const QString& APassword, bool ARenameAfterUpload,
                     const QString& ARemoteDirectory, int APort)
{
    if (!QFileInfo::exists(ALocalFile))
        throw EFTPException(ALocalFile + QStringLiteral(" file not found"));
    TqmIndyFTP ftp;
    // Declared after the client, so it runs before the client is destroyed, on exceptions too.
    auto disconnect = qScopeGuard([&ftp] {
        if (ftp.Connected())
            ftp.Disconnect();
    });
    // Every failure to connect is told as one message naming the host.
    try {
        if (!ftp.Connect(AHost, APort, AUserName, APassword, ARemoteDirectory))
            throw EFTPException(QStringLiteral("Unable to connect to host ") + Quoted(AHost));
    } catch (const Exception& e) {
        throw EFTPException(QStringLiteral("Error connecting to host %1 : %2").arg(Quoted(AHost), e.Message()));
    }
    // With renaming, C:/out/data.xml meant for orders.xml is first stored as data.xml, so the
    // final name appears only once the whole file is there. Without it, an empty remote name makes
    // Upload use the local file's name.
    const QString uploadName = ARenameAfterUpload ? QFileInfo(ALocalFile).fileName() : ARemoteName;
    if (!ftp.Upload(ALocalFile, uploadName))
        throw EFTPException(
            QStringLiteral("Unable to upload file %1 to host %2").arg(Quoted(ALocalFile), Quoted(AHost)));
    if (ARenameAfterUpload && !ftp.Rename(uploadName, ARemoteName))
        throw EFTPException(QStringLiteral("Unable to rename file %1 to %2 on ftp server")
                                .arg(Quoted(uploadName), Quoted(ARemoteName)));
}
