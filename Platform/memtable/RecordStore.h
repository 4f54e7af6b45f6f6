#pragma once

#include "memtable/DBTypes.h"

#include <QHash>
#include <QList>
#include <QRecursiveMutex>
#include <QSet>
#include <QString>
#include <QVariant>
#include <deque>
#include <memory>
#include <vector>

// One row. Rows are ordered in the store by ordinal (the row order); a row deleted while
// the change log is on stays in the store, flagged, until the next check point.
struct TRecord
{
    qint64 ordinal = 0;
    quint64 id = 0;
    TUpdateStatus status = usUnmodified;
    bool deleted = false;
    std::unique_ptr<QVariant[]> values;
    std::unique_ptr<QVariant[]> original;   // values at the last check point (modified/deleted)
};

struct TColumn
{
    QString name;
    TFieldType type = ftUnknown;
    int size = 0;
    bool required = false;
    bool internalCalc = false;
};

// The rows and columns shared by a memory table and the tables attached to it. Every
// change goes through here so that each dataset viewing the store can follow it.
class TRecordStore
{
public:
    TRecordStore() = default;
    ~TRecordStore();
    TRecordStore(const TRecordStore&) = delete;
    TRecordStore& operator=(const TRecordStore&) = delete;

    int ColumnCount() const { return int(columns.size()); }
    int ColumnIndex(const QString& name) const;   // ignoring case, -1 when absent

    TRecord* NewRecord() const;                   // empty values, not yet in the store
    // Places a new record before the record of ordinal 'before' (-1: at the end).
    void Insert(TRecord* rec, qint64 before, TDataSet* origin);
    // Values of a stored record change: call Begin before and End after writing them.
    void BeginChange(TRecord* rec);
    void EndChange(TRecord* rec, TDataSet* origin);
    void Delete(TRecord* rec, TDataSet* origin);
    void Clear();                                 // every record gone, cursors reset
    void CheckPoint();
    TRecord* Find(quint64 id) const { return byId.value(id, nullptr); }
    int LiveCount() const { return liveCount; }
    void Reset(TDataSet* origin);                 // tells every cursor to rebuild
    void AppendLoaded(TRecord* rec);              // bulk load: no cursor is told

    std::vector<TColumn> columns;
    std::deque<TRecord*> records;                 // row order, logged deletions included
    QList<TDataSet*> cursors;
    QRecursiveMutex mutex;
    bool versioning = true;
    bool dataModified = false;
    int changeCount = 0;
    int liveCount = 0;

private:
    int PositionOf(const TRecord* rec) const;     // in records, by ordinal
    void Erase(TRecord* rec);
    void Renumber();
    void ShareTexts(TRecord* rec);

    QHash<quint64, TRecord*> byId;
    // Texts already held per column, so that a repeated value shares one copy.
    std::vector<QSet<QString>> sharedTexts;
    quint64 nextId = 1;
};

// The visible rows of one dataset in its order: keys then row order, so that every
// record has one place and can be found by binary search.
class TDataView
{
public:
    struct Key
    {
        int column = -1;
        TFieldType type = ftUnknown;
        bool descending = false;
        bool caseInsensitive = false;
    };

    bool Less(const TRecord* a, const TRecord* b) const;
    int Compare(const TRecord* a, const TRecord* b) const;
    int Find(const TRecord* rec) const;          // -1 when not in the view
    int InsertPosition(const TRecord* rec) const;
    int Insert(TRecord* rec);                    // returns the row
    void Sort();

    std::vector<Key> keys;
    std::deque<TRecord*> rows;
};
