#pragma once

#include "memtable/DataSet.h"
#include "memtable/kbmStreamFormat.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QRecursiveMutex>
#include <QVariant>
#include <QVariantList>

struct TDecodedStream;

// One entry of the change log: a row inserted, modified or deleted since the last check
// point, with its current values and (modified and deleted rows) its values at the last
// check point, both in the order of the table's stored columns (StoredFieldNames).
struct TkbmChange
{
    TUpdateStatus Status = usUnmodified;
    TBookmark Bookmark; // null for a deleted row
    QVariantList Values;
    QVariantList OriginalValues; // empty for an inserted row
};

// How LoadFromDataSet copies.
enum TkbmCopyOption : int {
    mtcpoStructure = 0x1, // take the source's stored fields as this table's definitions
    mtcpoAppend = 0x2,    // keep the rows already here
};
Q_DECLARE_FLAGS(TkbmCopyOptions, TkbmCopyOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TkbmCopyOptions)

// The in-memory table: a dataset that owns its rows (or shares another table's, when
// attached), keeps a change log with check points for resolvers, and streams all its data.
//
// Change log (EnableVersioning, on by default): posting a new row logs an insert, posting
// a changed stored row a modification with the row's values at the last check point,
// deleting a row a deletion (the row stays in the log, out of every view). An inserted row
// deleted again leaves no trace; an edit that is cancelled or posted unchanged logs
// nothing. CheckPoint accepts everything: deleted rows go, the rest count as unchanged.
// With versioning off nothing is logged and deleted rows go at once.
//
// Closing a table drops its rows (a closed table saves as Unassigned); loading a stream
// into a closed table opens it.
class TkbmCustomMemTable : public TDataSet
{
    Q_OBJECT
public:
    explicit TkbmCustomMemTable(TComponent* AOwner = nullptr);
    ~TkbmCustomMemTable() override;

    // --- attached tables share this table's rows and structure with their own cursor,
    // order, filter and master link. At most AttachMaxCount tables may attach at once
    // (EDatabaseError "Maximum number of attached tables (%d) reached"). An attached table
    // opens with its base (which must be open) and closes when its base closes.
    TkbmCustomMemTable* AttachedTo() const { return m_attachedTo.data(); }
    void SetAttachedTo(TkbmCustomMemTable* table);
    int AttachMaxCount() const { return m_attachMaxCount; }
    void SetAttachMaxCount(int value);
    int AttachCount() const;

    // --- contents
    void EmptyTable(); // every row gone, change log cleared; the structure stays
    // Copies the visible rows of source by field name (fields without a namesake are
    // skipped); with mtcpoStructure the definitions are taken from source first; without
    // mtcpoAppend this table is emptied first. Copied rows are new rows of the log.
    void LoadFromDataSet(TDataSet* source, TkbmCopyOptions options = {});
    // For each visible row of source: the row of this table with the same key (exact,
    // keyFields "A;B") is edited, or a row is appended; fields are copied by name.
    void MergeFromDataSet(TDataSet* source, const QString& keyFields);
    QStringList StoredFieldNames() const; // the stored columns, in order

    // --- change log
    bool EnableVersioning() const;
    void SetEnableVersioning(bool value);
    bool IsDataModified() const; // posts or deletes since the last check point / ClearModified
    void ClearModified();
    void CheckPoint();
    bool HasChanges() const; // the log holds an entry
    int ChangeCount() const;
    QList<TkbmChange> GetChanges() const; // in row order; deleted rows included
    // The same rows without copying them out: each call sees the row's status, its values and
    // (null for an inserted row) its values at the last check point, one per stored column,
    // valid only during the call.
    void ForEachChange(const std::function<void(TUpdateStatus Status, const QVariant* Values,
                                                const QVariant* OriginalValues)>& visit) const;
    // Called by a resolver for each row the server refused.
    std::function<void(TDataSet* DataSet, const TkbmChange& Change, const QString& Message)> OnResolveError;
    void DoResolveError(const TkbmChange& change, const QString& message);

    // --- streams
    TkbmCustomStreamFormat* AllDataFormat() const { return m_allDataFormat; }
    void SetAllDataFormat(TkbmCustomStreamFormat* format) { m_allDataFormat = format; }
    TkbmCustomStreamFormat* DefaultFormat() const { return m_defaultFormat; }
    void SetDefaultFormat(TkbmCustomStreamFormat* format) { m_defaultFormat = format; }

    void SaveToStream(QIODevice& stream);
    void LoadFromStream(QIODevice& stream);
    void SaveToStreamViaFormat(QIODevice& stream, const TkbmCustomStreamFormat& format);
    void LoadFromStreamViaFormat(QIODevice& stream, const TkbmCustomStreamFormat& format);
    void SaveToFileViaFormat(const QString& fileName, const TkbmCustomStreamFormat& format); // EFileStreamError
    void LoadFromFileViaFormat(const QString& fileName, const TkbmCustomStreamFormat& format);
    // All data through AllDataFormat: an open table as a byte array; a closed one as
    // Unassigned. Loading an empty, Null or non-array value changes nothing; otherwise the
    // rows are replaced (a closed table is opened), fields created by code are kept.
    QByteArray SaveToByteArray();
    void LoadFromByteArray(const QByteArray& data);
    QVariant SaveToVariant();
    void LoadFromVariant(const QVariant& value);

    // CSV through TkbmCSVStreamFormat (see there).
    void SaveToCSV(QIODevice& stream, bool header = true, TCsvEncoding encoding = TCsvEncoding::Utf8);
    void LoadFromCSV(QIODevice& stream, bool header = true);

    // --- the table's re-entrant lock, shared with attached tables
    void Lock();
    void Unlock();

protected:
    void InternalOpen() override;
    void InternalClose() override;

private:
    friend class TkbmBinaryStreamFormat;
    friend class TkbmCSVStreamFormat;
    friend class TkbmStreamReader;
    TkbmCustomStreamFormat* EffectiveAllDataFormat() const;
    TkbmCustomStreamFormat* EffectiveDefaultFormat() const;
    void DetachAll();
    TkbmCustomMemTable* Base();
    // Replaces the rows (and the structure, see LoadFromByteArray) with a decoded stream.
    void ApplyDecoded(TDecodedStream& decoded);

    QPointer<TkbmCustomMemTable> m_attachedTo;
    QList<QPointer<TkbmCustomMemTable>> m_attached;
    int m_attachMaxCount = 1;
    TkbmCustomStreamFormat* m_allDataFormat = nullptr;
    TkbmCustomStreamFormat* m_defaultFormat = nullptr;
    bool m_enableVersioning = true;
    QRecursiveMutex m_lock;
};

class TkbmMemTable : public TkbmCustomMemTable
{
    Q_OBJECT
public:
    explicit TkbmMemTable(TComponent* AOwner = nullptr) : TkbmCustomMemTable(AOwner) {}
};

// The all-data stream of a dataset in its Variant form, for code that holds a TDataSet.
QVariant SaveToVariant(TkbmCustomMemTable* table);
void LoadFromVariant(TkbmCustomMemTable* table, const QVariant& value);
