#pragma once

#include "AppServer/ReplyStream.h"
#include "AppServer/ServerDatabase.h"
#include "memtable/kbmStreamFormat.h"

#include <QList>
#include <QSqlQuery>

#include <memory>

struct sqlite3_stmt;

// The rows of an executed select, read from its cursor straight into the memory tables'
// binary stream as the reply is sent. Column types come from what the schema declares
// (date-time, boolean and currency kinds, and the declared column types), never from the
// values; a value that does not fit its column's type fails the reply.
class TCursorStream : public TReplyStream
{
public:
    TCursorStream(QSqlQuery query, const TColumnKinds& kinds, bool withDefs);

    QByteArray Next(qsizetype maxBytes, bool& last) override;

    const QList<TkbmStreamWriter::TColumnDef>& Columns() const { return m_writer->Columns(); }

    // The stream's columns for a cursor's record.
    static QList<TkbmStreamWriter::TColumnDef> ColumnsOf(const QSqlQuery& query, const TColumnKinds& kinds);
    // Column names made unique (case-insensitive) and never empty, as a dataset needs them.
    static void MakeNamesUnique(QList<TkbmStreamWriter::TColumnDef>& columns);

private:
    bool WriteRow();
    // SQLite: the rows read from the statement itself, without a variant per value.
    bool WriteSqliteRow();
    void Put(const QVariant& v, const TkbmStreamWriter::TColumnDef& column);

    QSqlQuery m_query;
    sqlite3_stmt* m_stmt = nullptr;
    enum class TRead { Undecided, Driver, Statement } m_read = TRead::Undecided;
    std::unique_ptr<TkbmStreamWriter> m_writer;
    QByteArray m_out;
    bool m_exhausted = false; // the cursor is read to its end
    bool m_finished = false;  // and the stream's end is written
};
