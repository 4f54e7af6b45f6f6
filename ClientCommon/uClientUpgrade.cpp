/*
 * Replaces the client program with a newly published one and goes back to the previous one if the
 * new one never connects. UpgradeClient downloads the file under a New name, has CheckClientFile
 * examine it, and swaps the programs by renaming. A marker file carries the state from one process
 * to the next: UpgradeClient writes it before starting the new client, RollBackUnproven reads and
 * advances it at program start, and UpgradeProven removes it after a connection. DownloadFiles
 * uses the same Download for the server's list of pending files.
 */
#include "uClientUpgrade.h"

#include "uSecureHTTP.h"
#include "uServerSettings.h"

#include "Common/quorvel.common.logging.h"
#include "memtable/kbmMemTable.h"
#include "vcl/IniFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cstring>

#include <elf.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

// The machine this client is built for; 0 checks the class and byte order only.
constexpr int ThisMachine()
{
#if defined(__x86_64__)
    return EM_X86_64;
#elif defined(__aarch64__)
    return EM_AARCH64;
#elif defined(__i386__)
    return EM_386;
#elif defined(__arm__)
    return EM_ARM;
#else
    return 0;
#endif
}

// Returns an empty string when the header fits this machine, otherwise the reason. The size is
// checked first, because the later steps read at fixed offsets within the header.
QString CheckElfHeader(const QByteArray& AHead)
{
    constexpr bool is64 = sizeof(void*) == 8;
    const qsizetype headerSize = is64 ? qsizetype(sizeof(Elf64_Ehdr)) : qsizetype(sizeof(Elf32_Ehdr));
    if (AHead.size() < headerSize || !AHead.startsWith(QByteArray(ELFMAG, SELFMAG)))
        return QStringLiteral("not an executable of this platform");
    // Has to pass before the type and machine are read: both are copied in the host's byte order
    // and would be wrong for a file of the other order.
    if (quint8(AHead[EI_CLASS]) != (is64 ? ELFCLASS64 : ELFCLASS32)
        || quint8(AHead[EI_DATA]) != (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB))
        return QStringLiteral("an executable of another platform");
    // e_type and e_machine follow e_ident in both classes, in the host's byte order.
    quint16 type = 0, machine = 0;
    // The fields lie at offsets 16 and 18. They are copied because the buffer need not be aligned
    // for a 16-bit read.
    std::memcpy(&type, AHead.constData() + EI_NIDENT, sizeof type);
    std::memcpy(&machine, AHead.constData() + EI_NIDENT + 2, sizeof machine);
    // Position-independent executables carry the type ET_DYN, so it is accepted beside ET_EXEC.
    if (type != ET_EXEC && type != ET_DYN)
        return QStringLiteral("not an executable program");
    if (ThisMachine() != 0 && machine != ThisMachine())
        return QStringLiteral("an executable of another platform");
    return QString();
}

// The marker's two states: installed means the new client has not run yet, started means it has
// run once and has not reported a connection.
const QByteArray InstalledMark = QByteArrayLiteral("installed");
const QByteArray StartedMark = QByteArrayLiteral("started");

} // namespace

TClientUpgrade::TClientUpgrade(const QString& AProgramFolder, const QString& AProgram, int AHTTPTimeOut)
    : m_programFolder(AProgramFolder), m_program(AProgram), m_httpTimeOut(AHTTPTimeOut)
{}

// Returns an empty string when the file may be installed, otherwise a reason that UpgradeClient
// adds to its log line. Cheap checks come first, the whole content last. When both a hash and a
// signature are given, both have to match.
QString TClientUpgrade::CheckClientFile(const QString& AFileName, const QString& AHash, const QString& ASignature,
                                        const QString& APublicKeyFile)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("not readable");
    if (file.size() == 0)
        return QStringLiteral("empty");
    // peek leaves the read position at the start, so readAll below still gets the whole file for
    // the hash and the signature.
    const QString elf = CheckElfHeader(file.peek(64));
    if (!elf.isEmpty())
        return elf;
    // Only the file the site record names by its hash or its publisher's signature is proven
    // to be the published client.
    if (AHash.trimmed().isEmpty() && ASignature.trimmed().isEmpty())
        return QStringLiteral("the site names no SHA-256 and no signature for it");
    const QByteArray content = file.readAll();
    // A read error can cut readAll short without any other sign, so the length is compared.
    if (content.size() != file.size())
        return QStringLiteral("not readable");
    if (!AHash.trimmed().isEmpty()
        && QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex())
                   .compare(AHash.trimmed(), Qt::CaseInsensitive)
               != 0)
        return QStringLiteral("not the file the site names (its SHA-256 differs)");
    if (!ASignature.trimmed().isEmpty())
        return CheckSignature(content, ASignature.trimmed(), APublicKeyFile);
    return QString();
}

QString TClientUpgrade::CheckSignature(const QByteArray& AContent, const QString& ASignature,
                                       const QString& APublicKeyFile)
{
    // Strict decoding: a stray character makes the signature invalid, where the default would skip
    // it.
    const auto decoded = QByteArray::fromBase64Encoding(ASignature.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return QStringLiteral("its signature is not base64");
    QFile keyFile(APublicKeyFile);
    if (APublicKeyFile.isEmpty() || !keyFile.open(QIODevice::ReadOnly))
        return QStringLiteral("there is no public key to check its signature with (%1)").arg(APublicKeyFile);
    const QByteArray pem = keyFile.readAll();
    // The BIO reads straight from pem without copying, so pem has to live until BIO_free.
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    EVP_PKEY* key = bio ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    if (!key)
        return QStringLiteral("the public key cannot be read (%1)").arg(APublicKeyFile);
    // From here on the guard frees the key on every way out of the function.
    const auto freeKey = qScopeGuard([key] { EVP_PKEY_free(key); });
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (!context)
        return QStringLiteral("its signature cannot be checked");
    const auto freeContext = qScopeGuard([context] { EVP_MD_CTX_free(context); });
    // Ed25519 and Ed448 hash inside the signature scheme; other keys sign the SHA-256.
    const int type = EVP_PKEY_get_id(key);
    const EVP_MD* digest = type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448 ? nullptr : EVP_sha256();
    // The one-call form is used because Ed25519 and Ed448 do not work with piecewise updates. Only
    // 1 means a match; 0 and negative values both count as a refusal.
    const bool good =
        EVP_DigestVerifyInit(context, nullptr, digest, nullptr, key) == 1
        && EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(decoded.decoded.constData()),
                            size_t(decoded.decoded.size()),
                            reinterpret_cast<const unsigned char*>(AContent.constData()), size_t(AContent.size()))
               == 1;
    // A failed check leaves entries in the thread's OpenSSL error queue, which could be taken for
    // errors of a later, unrelated call.
    ERR_clear_error();
    return good ? QString() : QStringLiteral("its signature is not the publisher's");
}

QString TClientUpgrade::PublicKeyFile() const
{
    const QString name = TIniFile(ProgramFile(QStringLiteral("QuorvelClient.ini")))
                             .ReadString(QStringLiteral("Upgrade"), QStringLiteral("PublicKeyFile"),
                                         QStringLiteral("quorvel-upgrade.pem"));
    // A plain name is looked up in the program folder and an absolute path is used as it is. An
    // empty name stays empty, and CheckSignature then reports that there is no key.
    return name.isEmpty() || QDir::isAbsolutePath(name) ? name : ProgramFile(name);
}

// Writes to a .part file and renames it at the end, so a broken download never stands under the
// final name. Returns false on failure; exceptions of type Exception are caught and logged here.
bool TClientUpgrade::Download(const QString& AURL, const QString& AFileName)
{
    TLogger* log = TQuorvelLogger::GetLogger();
    // A name from the server stays inside the program folder.
    const QString clean = QDir::cleanPath(QString(AFileName).replace(u'\\', u'/'));
    // cleanPath has resolved inner steps by now, so looking at the beginning is enough:
    // "a/../../b" becomes "../b" and is refused, while "a/../b" becomes "b" and passes.
    if (clean.isEmpty() || QDir::isAbsolutePath(clean) || clean == QLatin1String("..")
        || clean.startsWith(QLatin1String("../"))) {
        log->Error(QStringLiteral("Download refused, file name outside the program folder: ") + AFileName);
        return false;
    }
    const QString target = ProgramFile(clean);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target + QStringLiteral(".part"));
    try {
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // A replacement set through Fetch takes over the transfer; without one the file is fetched
        // by TSecureHTTP.
        if (Fetch()) {
            Fetch()(AURL, &file, m_httpTimeOut);
        } else {
            TSecureHTTP http;
            http.SetTimeOut(m_httpTimeOut);
            http.GetHttp().HttpsRedirectsOnly = AURL.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
            http.GetToStream(AURL, &file);
        }
        file.close();
        // QFile::rename does not overwrite, so the old file has to go first. This happens after
        // the transfer has succeeded, so a failed fetch leaves the old file in place.
        QFile::remove(target);
        return file.rename(target);
    } catch (const Exception& e) {
        file.remove();
        log->Error(QStringLiteral("Download of %1 failed: %2").arg(AFileName, e.Message()));
        return false;
    }
}

// Returns true once the new client has been started. Until the running program is renamed, a
// failure only drops the download; after that, rollBack undoes the swap.
bool TClientUpgrade::UpgradeClient(const TServerSettings& ASettings, const TStartProgram& AStart)
{
    TLogger* log = TQuorvelLogger::GetLogger();
    const QString program = ProgramFile(m_program);
    const QString newProgram = ProgramFile(QStringLiteral("New") + m_program);
    const QString oldProgram = ProgramFile(QStringLiteral("Old") + m_program);
    // A leftover of an earlier attempt must not be taken for the file downloaded now.
    QFile::remove(newProgram);
    // Over plain http anyone on the way could hand out another program.
    const QString url = ASettings.GetClientVersionURL().trimmed();
    if (!url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        log->Error(QStringLiteral("The client download is refused, not an https address: ") + url);
        return false;
    }
    if (!Download(url, QStringLiteral("New") + m_program) || !QFile::exists(newProgram))
        return false;
    const QString refused = CheckClientFile(newProgram, ASettings.GetClientVersionHash(),
                                            ASettings.GetClientVersionSignature(), PublicKeyFile());
    if (!refused.isEmpty()) {
        log->Error(QStringLiteral("The downloaded client is not installed: ") + refused);
        QFile::remove(newProgram);
        return false;
    }
    // Frees the name for the rename below, which would fail on an existing file.
    QFile::remove(oldProgram);
    // With no program in place there is nothing to set aside, and the new one is simply installed.
    if (QFile::exists(program) && !QFile::rename(program, oldProgram)) {
        log->Error(QStringLiteral("The client cannot be replaced: ") + program);
        QFile::remove(newProgram);
        return false;
    }
    // From here on a failure puts the old client back.
    auto rollBack = [&](const QString& AWhy) {
        log->Error(AWhy);
        // The marker goes first, so that the restored client does not find it at its next start
        // and take itself for an unproven upgrade. The program file goes before the rename because
        // that does not overwrite.
        QFile::remove(MarkerFile());
        QFile::remove(program);
        QFile::rename(oldProgram, program);
        QFile::remove(newProgram);
        return false;
    };
    if (!QFile::rename(newProgram, program))
        return rollBack(QStringLiteral("The new client cannot be put in place: ") + program);
    const QFileDevice::Permissions oldPermissions = QFile(oldProgram).permissions();
    // A downloaded file is not executable by itself, so it takes over the old program's
    // permissions, with the owner's rights added in any case.
    QFile(program).setPermissions(oldPermissions | QFileDevice::ExeOwner | QFileDevice::ReadOwner
                                  | QFileDevice::WriteOwner);
    // Has to be written before the start, because the new client reads the marker as it starts.
    if (!WriteMarker(InstalledMark))
        return rollBack(QStringLiteral("The upgrade cannot be marked, so it could not be rolled back: ")
                        + MarkerFile());
    if (!AStart(program))
        return rollBack(QStringLiteral("The new client did not start; the previous one is back: ") + program);
    log->Info(QStringLiteral("The new client is started; the previous one is kept until it has connected: ")
              + oldProgram);
    return true;
}

bool TClientUpgrade::WriteMarker(const QByteArray& AMark) const
{
    QFile marker(MarkerFile());
    return marker.open(QIODevice::WriteOnly | QIODevice::Truncate) && marker.write(AMark) == AMark.size();
}

// Returns true when the previous client has been put back. After an upgrade the first start finds
// "installed", writes "started" and returns false. If no connection follows, the marker is still
// there at the second start, and that one swaps the programs back.
bool TClientUpgrade::RollBackUnproven()
{
    QFile marker(MarkerFile());
    if (!marker.open(QIODevice::ReadOnly))
        return false;
    const QByteArray mark = marker.readAll().trimmed();
    marker.close();
    TLogger* log = TQuorvelLogger::GetLogger();
    if (mark == InstalledMark) {
        // The new client's own first start: it has its chance to connect.
        if (!WriteMarker(StartedMark))
            log->Error(QStringLiteral("The upgrade's mark cannot be written: ") + MarkerFile());
        return false;
    }
    const QString program = ProgramFile(m_program);
    const QString oldProgram = ProgramFile(QStringLiteral("Old") + m_program);
    if (!QFile::exists(oldProgram)) {
        log->Error(
            QStringLiteral("The upgraded client never connected, and there is no previous client to go back to: ")
            + oldProgram);
        // Without a previous client later starts could do nothing either, so the marker is dropped
        // and the check ends here.
        QFile::remove(MarkerFile());
        return false;
    }
    const QString failed = ProgramFile(QStringLiteral("Failed") + m_program);
    QFile::remove(failed);
    // The second rename runs only if the first succeeded. If it fails, the name is free again and
    // the new client is moved back below, so that some program remains; the marker stays, and the
    // next start tries again.
    if (!QFile::rename(program, failed) || !QFile::rename(oldProgram, program)) {
        log->Error(QStringLiteral("The previous client cannot be put back: ") + program);
        if (!QFile::exists(program))
            QFile::rename(failed, program);
        return false;
    }
    QFile::remove(failed);
    QFile::remove(MarkerFile());
    log->Error(QStringLiteral("The upgraded client never connected to its server: the previous client is back in ")
               + program);
    return true;
}

void TClientUpgrade::UpgradeProven()
{
    // No marker means that no upgrade is waiting for its proof, so there is nothing to log.
    if (!QFile::exists(MarkerFile()))
        return;
    if (QFile::remove(MarkerFile()))
        TQuorvelLogger::GetLogger()->Info(QStringLiteral("The upgraded client has connected: the upgrade stands"));
}

TClientUpgrade::TFetch& TClientUpgrade::Fetch()
{
    // One function shared by all objects of the class; it is empty until set, and Download then
    // uses its own HTTP client.
    static TFetch fetch;
    return fetch;
}

// A failed file does not stop the others; it is collected with its ID, version, name and address.
// Progress starts with 0 and follows each file, failed or not: two files give (0,2), (1,2), (2,2).
void TClientUpgrade::DownloadFiles(TServerSettings& ASettings, const TProgress& AProgress)
{
    auto pending = ASettings.GetPendingFiles();
    TFileToDownload failed;
    const int total = pending->Count();
    int done = 0;
    if (AProgress)
        AProgress(done, total);
    TkbmMemTable& table = pending->Table();
    for (table.First(); !table.Eof(); table.Next()) {
        if (!Download(pending->URL(), pending->FileName()))
            failed.Add(pending->ID(), pending->VersionNo(), pending->FileName(), pending->URL());
        if (AProgress)
            AProgress(++done, total);
    }
    // The list of failures is handed over even when it is empty, so a run in which everything
    // arrived is reported as well.
    ASettings.SaveFilesList(&failed);
}
