#pragma once

#include <QByteArray>

#include <initializer_list>
#include <vector>

class TkbmMemTable;

// The rows of some memory tables with their change state and current row, to put back when a
// command fails half way: the tables are then as they were, pending changes included.
class TDatasetSnapshot
{
public:
    // Pending edits are posted first, so that they are part of the snapshot.
    explicit TDatasetSnapshot(std::initializer_list<TkbmMemTable*> ATables);
    void Restore();

private:
    struct TEntry
    {
        TkbmMemTable* Table;
        bool Active;
        QByteArray Rows;
        int RecNo;
    };
    std::vector<TEntry> m_entries;
};
