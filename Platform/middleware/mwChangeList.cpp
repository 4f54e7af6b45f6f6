/*
 * Packs a table's change log into bytes and reads it back one change at a time. The data starts
 * with a version byte and two big-endian 32-bit counts, columns and changes. Each change is a
 * status byte and values in column order: new values for an insertion, old ones for a deletion,
 * and for a modification a bit mask, the changed values and then all old ones. Encode and
 * TReader::Next must keep to the same order, as nothing in the bytes names a column.
 */
#include "middleware/mwChangeList.h"

#include "memtable/kbmMemTable.h"
#include "middleware/mwExceptions.h"
#include "middleware/mwVariantCodec.h"

#include <QtEndian>

namespace {

void putCount(QByteArray& out, qsizetype n)
{
    char buf[4];
    qToBigEndian(quint32(n), buf);
    out.append(buf, 4);
}

quint32 getCount(const QByteArray& data, qsizetype& pos)
{
    if (data.size() - pos < 4)
        throw EMWProtocolError(QStringLiteral("Truncated change list"));
    const quint32 n = qFromBigEndian<quint32>(data.constData() + pos);
    pos += 4;
    return n;
}

// Equal values of one type need not travel; anything else is sent and judged by the server.
bool unchanged(const QVariant& value, const QVariant& original)
{
    return value.metaType() == original.metaType() && value == original;
}

} // namespace

QByteArray TMWChangeList::Encode(const TkbmCustomMemTable& table)
{
    const int columns = int(table.StoredFieldNames().size());
    QByteArray out;
    out.reserve(16 + qsizetype(table.ChangeCount()) * columns * 16);
    out.append(char(Version));
    putCount(out, columns);
    // The count is known only after the walk, so a zero is written here and overwritten at the
    // end. An offset is kept, not a pointer, because appending may move the buffer.
    const qsizetype countAt = out.size();
    putCount(out, 0);
    const int maskBytes = (columns + 7) / 8;
    quint32 count = 0;
    table.ForEachChange([&](TUpdateStatus status, const QVariant* values, const QVariant* original) {
        ++count;
        out.append(char(status));
        if (status == usModified) {
            const qsizetype mask = out.size();
            out.append(maskBytes, '\0');
            for (int j = 0; j < columns; ++j) {
                if (unchanged(values[j], original[j]))
                    continue;
                // Column 10, for example, sets bit 2 of mask byte 1; Next reads the bit back with
                // the same arithmetic.
                out[mask + j / 8] = char(out[mask + j / 8] | (1 << (j % 8)));
                TMWVariantCodec::EncodeTo(out, values[j]);
            }
        }
        const QVariant* sent = status == usInserted ? values : original;
        for (int j = 0; j < columns; ++j)
            TMWVariantCodec::EncodeTo(out, sent[j]);
    });
    qToBigEndian(count, out.data() + countAt);
    return out;
}

TMWChangeList::TReader::TReader(const QByteArray& data, int columns) : m_data(data), m_columns(columns)
{
    if (data.isEmpty())
        throw EMWProtocolError(QStringLiteral("Truncated change list"));
    if (quint8(data[0]) != Version)
        throw EMWProtocolError(QStringLiteral("Unsupported change list version %1").arg(quint8(data[0])));
    m_pos = 1;
    if (getCount(data, m_pos) != quint32(columns))
        throw EMWProtocolError(QStringLiteral("The change list does not match its columns"));
    m_left = getCount(data, m_pos);
    // Every change takes at least one byte: a count beyond that is a lie.
    if (qsizetype(m_left) > data.size() - m_pos)
        throw EMWProtocolError(QStringLiteral("Truncated change list"));
}

QVariant TMWChangeList::TReader::Value()
{
    return TMWVariantCodec::DecodeNext(m_data, m_pos);
}

bool TMWChangeList::TReader::Next(TChange& c)
{
    // Trailing bytes are noticed only here, so a caller has to call Next until it returns false to
    // have the whole list checked.
    if (m_left == 0) {
        if (m_pos != m_data.size())
            throw EMWProtocolError(QStringLiteral("Trailing bytes after the change list"));
        return false;
    }
    --m_left;
    if (m_pos >= m_data.size())
        throw EMWProtocolError(QStringLiteral("Truncated change list"));
    c.Status = TUpdateStatus(quint8(m_data[m_pos++]));
    c.Values.clear();
    c.OriginalValues.clear();
    // The flags are set for modifications only; inserted and deleted rows leave them all false and
    // one of the two value lists empty.
    c.Changed.assign(size_t(m_columns), false);
    auto readAll = [&](QVariantList& into) {
        into.reserve(m_columns);
        for (int j = 0; j < m_columns; ++j)
            into.append(Value());
    };
    switch (c.Status) {
    case usModified: {
        const int maskBytes = (m_columns + 7) / 8;
        if (m_data.size() - m_pos < maskBytes)
            throw EMWProtocolError(QStringLiteral("Truncated change list"));
        const qsizetype mask = m_pos;
        m_pos += maskBytes;
        c.Values.reserve(m_columns);
        for (int j = 0; j < m_columns; ++j) {
            c.Changed[size_t(j)] = (quint8(m_data[mask + j / 8]) >> (j % 8)) & 1;
            // Unchanged columns get a placeholder, since their values arrive later with the
            // originals; the last loop then copies them over.
            c.Values.append(c.Changed[size_t(j)] ? Value() : QVariant());
        }
        readAll(c.OriginalValues);
        for (int j = 0; j < m_columns; ++j)
            if (!c.Changed[size_t(j)])
                c.Values[j] = c.OriginalValues[j];
        return true;
    }
    case usInserted: readAll(c.Values); return true;
    case usDeleted: readAll(c.OriginalValues); return true;
    default: throw EMWProtocolError(QStringLiteral("Malformed change list"));
    }
}
