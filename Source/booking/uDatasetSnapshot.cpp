/*
 * Saves memory tables as byte streams and loads them back after a failed command. The constructor
 * fills one entry per table and Restore walks the same entries, so the tables must outlive the
 * snapshot.
 */
#include "Source/booking/uDatasetSnapshot.h"

#include "memtable/DataSet.h"
#include "memtable/kbmMemTable.h"
#include "memtable/kbmStreamFormat.h"

#include <QBuffer>

namespace {

const TkbmBinaryStreamFormat& SnapshotFormat()
{
    // Saving and loading share this one format, so the flags match; deltas and deleted rows are
    // what keep unresolved changes alive.
    static const TkbmBinaryStreamFormat format(TkbmBinaryStreamFormat::TStreamFlags(
        int(TkbmBinaryStreamFormat::sfSaveFieldDefs) | int(TkbmBinaryStreamFormat::sfSaveDeltas)
        | int(TkbmBinaryStreamFormat::sfSaveDeleted)));
    return format;
}

} // namespace

TDatasetSnapshot::TDatasetSnapshot(std::initializer_list<TkbmMemTable*> ATables)
{
    for (TkbmMemTable* table : ATables) {
        if (!table)
            continue;
        TEntry entry{table, table->Active(), QByteArray(), -1};
        if (entry.Active) {
            if (table->State() == dsEdit || table->State() == dsInsert)
                table->Post();
            // Read after the Post, so that it is the position in the rows as saved.
            entry.RecNo = table->RecNo();
            QBuffer buffer(&entry.Rows);
            buffer.open(QIODevice::WriteOnly);
            table->SaveToStreamViaFormat(buffer, SnapshotFormat());
        }
        m_entries.push_back(std::move(entry));
    }
}

void TDatasetSnapshot::Restore()
{
    for (TEntry& entry : m_entries) {
        TkbmMemTable* table = entry.Table;
        // A half-made edit is dropped, not posted, before the old rows replace it.
        if (table->Active() && (table->State() == dsEdit || table->State() == dsInsert))
            table->Cancel();
        if (!entry.Active) {
            if (table->Active())
                table->Close();
            continue;
        }
        QBuffer buffer(&entry.Rows);
        buffer.open(QIODevice::ReadOnly);
        table->LoadFromStreamViaFormat(buffer, SnapshotFormat());
        if (!table->Active())
            table->Open();
        // A position outside the loaded rows is skipped, leaving the cursor where loading put it.
        if (entry.RecNo > 0 && entry.RecNo <= table->RecordCount())
            table->SetRecNo(entry.RecNo);
    }
}
