/*
 * Makes installation keys from raw bytes, from the random generator or from a file of hexadecimal
 * digits. LoadOrGenerate picks between reading the file and creating it, and the bytes pass
 * through the length check of FromBytes on each path.
 */
#include "middleware/mwKey.h"

#include "middleware/mwExceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TMWKey TMWKey::FromBytes(const QByteArray& bytes)
{
    if (bytes.size() != Size)
        throw EMWException(QStringLiteral("An installation key has %1 bytes").arg(Size));
    TMWKey k;
    k.m_bytes = bytes;
    return k;
}

TMWKey TMWKey::Generate()
{
    QByteArray bytes(Size, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), Size) != 1)
        throw EMWException(QStringLiteral("No random bytes for a key"));
    return FromBytes(bytes);
}

TMWKey TMWKey::LoadFromFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EInOutError(
            QStringLiteral("Cannot open key file %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st
    {};
    // The checks use the open descriptor, not the path, so they concern the very file that is read
    // below, even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EInOutError(QStringLiteral("Key file %1 is not a regular file").arg(path));
    }
    // The mask covers all group and other bits: mode 0640 leaves 040 and is refused, 0600 leaves
    // 0.
    if ((st.st_mode & 077) != 0) {
        ::close(fd);
        throw EInOutError(
            QStringLiteral("Key file %1 may be read by others; allow its owner only (chmod 600)").arg(path));
    }
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    if (n < 0)
        throw EInOutError(QStringLiteral("Cannot read key file %1").arg(path));
    const QByteArray text = QByteArray(buf, n).trimmed();
    const QByteArray bytes = QByteArray::fromHex(text);
    // fromHex skips characters that are not digits and rounds an odd count up, so one bad
    // character can still give Size bytes. Comparing with the text converted back catches that.
    if (text.size() != Size * 2 || bytes.size() != Size || bytes.toHex() != text.toLower())
        throw EInOutError(
            QStringLiteral("Key file %1 does not hold a key of %2 hexadecimal digits").arg(path).arg(Size * 2));
    return FromBytes(bytes);
}

TMWKey TMWKey::GenerateFile(const QString& path)
{
    const QString dir = QFileInfo(path).absolutePath();
    // Only a folder created here is restricted to its owner; an existing one keeps its mode.
    if (!QDir().exists(dir)) {
        if (!QDir().mkpath(dir))
            throw EInOutError(QStringLiteral("Cannot create folder %1").arg(dir));
        ::chmod(QFile::encodeName(dir).constData(), 0700);
    }
    const TMWKey key = Generate();
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes this fail when the file exists, so a key is never overwritten. Mode 0600
    // applies from creation and satisfies the check in LoadFromFile.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw EInOutError(
            QStringLiteral("Cannot create key file %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    const QByteArray text = key.m_bytes.toHex() + '\n';
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    // A short write counts as failure too. The partial file is removed, since LoadOrGenerate would
    // otherwise find it next time and fail to load it.
    if (!ok) {
        ::unlink(native.constData());
        throw EInOutError(QStringLiteral("Cannot write key file %1").arg(path));
    }
    return key;
}

TMWKey TMWKey::LoadOrGenerate(const QString& path)
{
    // Only a missing file leads to a new key; an unreadable or malformed one raises an error and
    // is left as it is.
    if (!QFileInfo::exists(path))
        return GenerateFile(path);
    return LoadFromFile(path);
}
