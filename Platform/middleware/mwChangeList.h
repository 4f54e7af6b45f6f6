#pragma once

#include "memtable/DBTypes.h"

#include <QByteArray>
#include <QList>
#include <QVariantList>
#include <vector>

class TkbmCustomMemTable;

// The changes of one dataset as they travel to the resolver, in one byte array: a version
// byte, the column and change counts, then per change its kind and, for a modified row, which
// columns changed and only their new values, then the values at the last check point (an
// inserted row sends its values only). Values take the variant codec's form, so they keep
// their types as the array form of a change does.
class TMWChangeList
{
public:
    static constexpr quint8 Version = 1;

    struct TChange
    {
        TUpdateStatus Status = usUnmodified;
        QVariantList Values;         // every column; an unchanged one holds its original value
        QVariantList OriginalValues; // empty for an inserted row
        std::vector<bool> Changed;   // per column, for a modified row
    };

    // The table's changes in row order. Raises EVariantTypeCastError for a value the codec
    // cannot carry.
    static QByteArray Encode(const TkbmCustomMemTable& table);

    // Reads the changes one at a time from bytes that outlive it. Raises EMWProtocolError for
    // bytes that are not a change list of that many columns.
    class TReader
    {
    public:
        TReader(const QByteArray& data, int columns);
        // The next change into 'change' (its lists are reused); false after the last.
        bool Next(TChange& change);

    private:
        QVariant Value();
        const QByteArray& m_data;
        int m_columns;
        quint32 m_left = 0;
        qsizetype m_pos = 0;
    };
};
