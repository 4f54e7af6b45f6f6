#pragma once

#include "memtable/FieldDefs.h"
#include "memtable/RecordStore.h"

#include <QList>
#include <QVariant>
#include <vector>

// A stream read into memory before it replaces a table's contents, so that a stream that
// fails half way leaves the table as it was.
struct TDecodedStream
{
    bool hasDefs = false;
    std::vector<TColumn> columns;
    bool hasIndexDefs = false;
    QList<TIndexDef> indexDefs;
    struct Row
    {
        TUpdateStatus status = usUnmodified;
        bool deleted = false;
        qint64 original = -1;   // the first of its values at the last check point, -1: none
    };
    std::vector<Row> rows;
    std::vector<QVariant> values;      // row after row, in stream column order
    std::vector<QVariant> originals;   // of the rows that have them, in the same order
};
