#pragma once

#include "memtable/FieldDefs.h"
#include "memtable/RecordStore.h"

#include <QList>
#include <memory>
#include <vector>

// A stream read into memory before it replaces a table's contents, so that a stream that
// fails half way leaves the table as it was.
struct TDecodedStream
{
    bool hasDefs = false;
    std::vector<TColumn> columns;
    bool hasIndexDefs = false;
    QList<TIndexDef> indexDefs;
    std::vector<std::unique_ptr<TRecord>> rows;   // values in stream column order
};
