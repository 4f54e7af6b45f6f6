#pragma once

#include "memtable/DBTypes.h"
#include "memtable/RowLayout.h"

#include <QHash>
#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QVariant>
#include <deque>
#include <memory>
#include <vector>

// One row. Rows are ordered in the store by ordinal (the row order); a row deleted while
// the change log is on stays in the store, flagged, until the next check point. The values
// follow the header in one block, laid out by the store's TRowLayout: records are made and
// freed by the layout only.
struct TRecord
{
    qint64 ordinal = 0;
    quint64 id = 0;
    TUpdateStatus status = usUnmodified;
    bool deleted = false;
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
    int ColumnIndex(const QString& name) const; // ignoring case, -1 when absent

    // A record of the values (stored form, one per column), not yet in the store.
    TRecord* NewRecord(const QVariant* values);
    void DestroyRecord(TRecord* rec) const { layout.Destroy(rec); }
    QVariant Value(const TRecord* rec, int col) const { return layout.Value(rec, col); }
    std::vector<QVariant> Values(const TRecord* rec) const;
    // Writes the values of a stored record between BeginChange and EndChange.
    void SetValues(TRecord* rec, const QVariant* values);
    // The values at the last check point of a modified or deleted record, else null.
    const TRecord* Original(const TRecord* rec) const { return originals.value(rec, nullptr); }
    void SetOriginal(TRecord* rec, TRecord* original); // takes the original
    // Places a new record before the record of ordinal 'before' (-1: at the end).
    void Insert(TRecord* rec, qint64 before, TDataSet* origin);
    // Values of a stored record change: call Begin before and End after writing them.
    void BeginChange(TRecord* rec);
    void EndChange(TRecord* rec, TDataSet* origin);
    void Delete(TRecord* rec, TDataSet* origin);
    // Every record gone. Records made for the store but not yet in it may use its shared
    // texts: keepSharedTexts leaves those in place.
    void Clear(bool keepSharedTexts = false);
    void CheckPoint();
    TRecord* Find(quint64 id) const { return byId.value(id, nullptr); }
    int LiveCount() const { return liveCount; }
    void Reset(TDataSet* origin);    // tells every cursor to rebuild
    void AppendLoaded(TRecord* rec); // bulk load: no cursor is told

    std::vector<TColumn> columns;
    TRowLayout layout;            // built from columns on the first record
    std::deque<TRecord*> records; // row order, logged deletions included
    QList<TDataSet*> cursors;
    QRecursiveMutex mutex;
    bool versioning = true;
    bool dataModified = false;
    int changeCount = 0;
    int liveCount = 0;

private:
    int PositionOf(const TRecord* rec) const; // in records, by ordinal
    void Erase(TRecord* rec);
    void Renumber();
    void DropOriginal(const TRecord* rec);

    QHash<quint64, TRecord*> byId;
    QHash<const TRecord*, TRecord*> originals;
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
    int Find(const TRecord* rec) const; // -1 when not in the view
    int InsertPosition(const TRecord* rec) const;
    int Insert(TRecord* rec); // returns the row
    void Sort();

    std::vector<Key> keys;
    std::deque<TRecord*> rows;
    const TRowLayout* layout = nullptr; // of the store the rows belong to
};
