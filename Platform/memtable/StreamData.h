#pragma once

#include "memtable/FieldDefs.h"
#include "memtable/RecordStore.h"
#include "memtable/RowLayout.h"

#include <QList>
#include <vector>

// A stream's rows made into records as they arrive, beside the table rather than in it, so
// that a stream that fails half way leaves the table as it was. The records are laid out
// for the stream's own columns; whatever is not taken by the table is freed here.
struct TDecodedStream
{
    TDecodedStream() = default;
    ~TDecodedStream() { DestroyRecords(); }
    TDecodedStream(const TDecodedStream&) = delete;
    TDecodedStream& operator=(const TDecodedStream&) = delete;

    void DestroyRecords()
    {
        for (TRecord* r : rows)
            layout.Destroy(r);
        for (TRecord* r : originals)
            layout.Destroy(r);
        rows.clear();
        originals.clear();
    }

    bool hasDefs = false;
    std::vector<TColumn> columns;
    bool hasIndexDefs = false;
    QList<TIndexDef> indexDefs;
    TRowLayout layout;               // built from columns
    std::vector<TRecord*> rows;      // each with its change state and deleted flag
    std::vector<TRecord*> originals; // per row its values at the last check point, or null
};
