/*
 * Packs the registered buffers into one stream and unpacks them again. Reading fills the buffers
 * already registered, in their order, so the reader must register as many parts as the writer did.
 * Each failure to write or read in full becomes an exception.
 */
#include "pivot/MultiStream.h"

#include "vcl/Exceptions.h"

#include <QBuffer>
#include <QtEndian>

namespace {

void writeAll(QIODevice& ATarget, const QByteArray& ABytes)
{
    if (ATarget.write(ABytes) != ABytes.size())
        throw Exception(QStringLiteral("Cannot write the multi-part stream: %1").arg(ATarget.errorString()));
}

QByteArray readExactly(QIODevice& ASource, qint64 ASize)
{
    const QByteArray bytes = ASource.read(ASize);
    if (bytes.size() != ASize)
        throw Exception(QStringLiteral("The multi-part stream ends too early"));
    return bytes;
}

} // namespace

void TMultiStream::WriteTo(QIODevice& ATarget) const
{
    QByteArray head(6, '\0');
    head[0] = '#';
    head[1] = '\x01';
    qToLittleEndian<qint32>(qint32(m_parts.size()), head.data() + 2);
    writeAll(ATarget, head);
    for (QBuffer* part : m_parts) {
        // The whole buffer is written, whatever its current position. Two parts of 3 and 0 bytes
        // make 6 + 12 + 9 + 1 = 28 bytes.
        const QByteArray& bytes = part->buffer();
        QByteArray marker(9, '\0');
        marker[0] = '$';
        qToLittleEndian<qint64>(qint64(bytes.size()), marker.data() + 1);
        writeAll(ATarget, marker);
        writeAll(ATarget, bytes);
        part->seek(0);
    }
    writeAll(ATarget, QByteArray(1, '~'));
}

void TMultiStream::ReadFrom(QIODevice& ASource)
{
    // A seekable source is read from its beginning, a sequential one from where it stands.
    if (!ASource.isSequential())
        ASource.seek(0);
    const QByteArray head = readExactly(ASource, 6);
    const qint32 count = qFromLittleEndian<qint32>(head.constData() + 2);
    if (count != m_parts.size())
        throw Exception(QStringLiteral("The multi-part stream holds %1 parts where %2 were expected")
                            .arg(count)
                            .arg(m_parts.size()));
    for (QBuffer* part : m_parts) {
        const QByteArray marker = readExactly(ASource, 9);
        const qint64 length = qFromLittleEndian<qint64>(marker.constData() + 1);
        // A sequential source must already hold the whole part, since only the bytes available now
        // are counted.
        const qint64 left = ASource.isSequential() ? ASource.bytesAvailable() : ASource.size() - ASource.pos();
        if (length < 0 || length > left)
            throw Exception(QStringLiteral("A part of the multi-part stream claims %1 bytes where %2 are left")
                                .arg(length)
                                .arg(left));
        const QByteArray bytes = readExactly(ASource, length);
        // QBuffer ignores setData while it is open, so it is closed first and reopened for the
        // caller.
        part->close();
        part->setData(bytes);
        part->open(QIODevice::ReadWrite);
        part->seek(0);
    }
    readExactly(ASource, 1);
}
